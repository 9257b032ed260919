#pragma once

#include <QString>

#include <vector>

class TarnelBrowser;

// The main windows on screen, oldest first.
std::vector<TarnelBrowser *> open_main_windows();

// Makes current the first tab, in any open main window, that shows a page of
// the site `origin`, and brings its window forward; false when there is none.
bool show_tab_of_site(const QString &origin);
