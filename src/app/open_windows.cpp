#include "app/open_windows.h"

#include "app/tarnel_browser.h"
#include "page_requests/permission_texts.h"

#include <QApplication>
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

bool show_tab_of_site(const QString &origin)
{
    for (TarnelBrowser *window : open_main_windows()) {
        for (QWebEngineView *view : window->tab_views()) {
            if (permission_origin(view->url()) == origin) {
                window->tab_widget->setCurrentWidget(view);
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
