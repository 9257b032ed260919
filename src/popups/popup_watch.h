#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class QWebEnginePage;

// The engine blocks a window a page opens without the user's click, and
// tells no one. A script of the page's own world notices (window.open gives
// nothing back although nothing was clicked) and says so on the console,
// under a key of the page's own that its scripts cannot know.
void install_popup_watch(QWebEnginePage *page);

// The address a blocked pop-up was for, when `console_message` is the note
// of the page's watch; only web addresses count.
std::optional<QUrl> blocked_popup_address(const QWebEnginePage *page, const QString &console_message);
