#include "app/open_windows.h"

#include "app/tarnel_browser.h"
#include "page_requests/permission_texts.h"

#include <QApplication>
#include <QTabWidget>
#include <QWebEngineView>

bool show_tab_of_site(const QString &origin)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<TarnelBrowser *>(widget);
        if (!window || !window->isVisible())
            continue;
        for (int index = 0; index < window->tab_widget->count(); ++index) {
            auto *view = qobject_cast<QWebEngineView *>(window->tab_widget->widget(index));
            if (view && permission_origin(view->url()) == origin) {
                window->tab_widget->setCurrentIndex(index);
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
