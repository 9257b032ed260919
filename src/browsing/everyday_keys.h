#pragma once

class QLineEdit;
class TarnelBrowser;

// The keys people bring from every other browser, beside the menus' own
// shortcuts: the address bar (Ctrl+L, Alt+D, F6, Escape, which also stops a
// load), closing and switching tabs, Back and Forward, Reload, Ctrl+= for
// zooming in, F3 / Shift+F3 for the next / previous match of the last search,
// and Ctrl+U for the page's source.
void install_everyday_keys(TarnelBrowser *window);

// Puts the focus in the address bar with its whole text selected, so typing
// replaces it.
void focus_address_bar(QLineEdit *bar);
