#pragma once

#include <QString>

#include <vector>

class QPoint;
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

// The open main window, other than `except` and private as `private_mode`
// says, whose tab strip is at the point `global` of the screen, or none.
TarnelBrowser *main_window_with_strip_at(const QPoint &global, bool private_mode, const TarnelBrowser *except);
