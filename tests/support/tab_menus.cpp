/*
 * Opens a tab's context menu and picks entries from it with synthetic mouse events, so the
 * window's own handlers run.
 */
#include "support/tab_menus.h"

#include "app/tarnel_browser.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace testsupport {

QMenu *open_tab_menu(TarnelBrowser *window, int index)
{
    QTabBar *bar = window->tab_widget->tabBar();
    const QPoint at = bar->tabRect(index).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
    QApplication::sendEvent(bar, &event);
    // sendEvent() returns after the handler has run, so a menu shown without blocking is already
    // the active popup; without one this gives nullptr.
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

bool choose(QMenu *menu, const QString &entry)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == entry) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return true;
        }
    }
    return false;
}

}  // namespace testsupport
