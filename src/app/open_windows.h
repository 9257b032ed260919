#pragma once

#include <QString>

#include <vector>

class QWidget;
class TarnelBrowser;

// The main windows on screen, oldest first.
std::vector<TarnelBrowser *> open_main_windows();

// Shows a new main window offset from `origin` and from every other open
// main window, inside the screen; without an origin, from the newest window.
void show_offset(TarnelBrowser *window, const QWidget *origin = nullptr);

// Makes current the first tab, in any open main window, that shows a page of
// the site `origin`, and brings its window forward; false when there is none.
bool show_tab_of_site(const QString &origin);
