/*
 * Finds main windows by going through the application's top-level widgets at each call, so there
 * is no separate list to keep in step. The other functions build on that search: one places a new
 * window clear of those on screen, one brings a site's tab forward, and one finds the window whose
 * tab strip lies under a point. Windows that are built but not yet shown take no part.
 */
#include "app/open_windows.h"

#include "app/screen_fit.h"
#include "app/tarnel_browser.h"
#include "page_requests/permission_texts.h"

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QWebEngineView>

std::vector<TarnelBrowser *> open_main_windows()
{
    std::vector<TarnelBrowser *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<TarnelBrowser *>(widget);
        if (window && window->isVisible())
            windows.push_back(window);
    }
    return windows;
}

void show_offset(TarnelBrowser *window, const QWidget *origin)
{
    std::vector<QRect> taken;
    const QWidget *newest = nullptr;
    for (TarnelBrowser *other : open_main_windows()) {
        if (other == window)
            continue;
        taken.push_back(other->geometry());
        newest = other;
    }
    if (!origin)
        origin = newest;
    // With no origin and no other window open, the window keeps the geometry it already has.
    if (origin)
        window->setGeometry(cascaded_from(origin->geometry(), available_area(origin), taken));
    window->show();
}

bool show_tab_of_site(const QString &origin)
{
    for (TarnelBrowser *window : open_main_windows()) {
        for (QWebEngineView *view : window->tab_views()) {
            // The tab's address is reduced to its origin before comparing, so a tab on another
            // page of the same site matches too.
            if (permission_origin(view->url()) == origin) {
                window->tab_widget->setCurrentWidget(view);
                // A minimised window still counts as visible to Qt, so the search finds it, but
                // raise() alone would not bring it back.
                if (window->isMinimized())
                    window->showNormal();
                window->raise();
                window->activateWindow();
                return true;
            }
        }
    }
    return false;
}

TarnelBrowser *main_window_with_strip_at(const QPoint &global, bool private_mode, const TarnelBrowser *except)
{
    for (TarnelBrowser *window : open_main_windows()) {
        const QTabBar *strip = window->tab_widget->tabBar();
        if (window != except && window->private_mode == private_mode
            && strip->rect().contains(strip->mapFromGlobal(global)))
            return window;
    }
    return nullptr;
}
