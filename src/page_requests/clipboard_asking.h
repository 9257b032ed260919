#pragma once

#include <QString>

class QWebEnginePage;

// The engine lets a page read the clipboard only while its settings allow
// pasting, and never asks anyone. A small script in the page's own world
// asks the browser instead when a read is refused: it writes a marker to the
// console, and tries again once the browser has answered.

// The console message by which a page asks to read the clipboard.
QString clipboard_read_marker();
// Puts the asking script into every document the page loads.
void install_clipboard_asking(QWebEnginePage *page);
// Lets the page read the clipboard (or not) until it loads another document,
// and tells its waiting reads.
void answer_clipboard_read(QWebEnginePage *page, bool allowed);
// A new document asks again (a remembered decision answers at once).
void revoke_clipboard_read(QWebEnginePage *page);
