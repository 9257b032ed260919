// The main window's handlers of the tab strip's comforts: the tab menu,
// muting a tab and dragging one out.
#include "app/tarnel_browser.h"

#include "app/open_windows.h"
#include "app/screen_fit.h"
#include "browsing/session_store.h"
#include "browsing/tab_menu.h"
#include "browsing/tab_strip.h"

#include <QMenu>
#include <QWebEnginePage>
#include <QWebEngineView>

void TarnelBrowser::show_tab_menu(int index, const QPoint &global_position)
{
    // popup() returns at once, while the menu is still open, so the menu has to outlive this call.
    tab_menu(this, index)->popup(global_position);
}

void TarnelBrowser::toggle_tab_muted(int index)
{
    // widget() gives null for an index out of range, and the cast passes null on, so a stale index
    // does nothing.
    if (auto *view = qobject_cast<QWebEngineView *>(tab_widget->widget(index)))
        view->page()->setAudioMuted(!view->page()->isAudioMuted());
}

void TarnelBrowser::show_tab_audio(QWebEngineView *view)
{
    if (auto *strip = qobject_cast<TabStrip *>(tab_widget))
        strip->show_audio(tab_widget->indexOf(view), view->page()->recentlyAudible(), view->page()->isAudioMuted());
}

void TarnelBrowser::move_tab_out(int index, const QPoint &global_position)
{
    TarnelBrowser *target = main_window_with_strip_at(global_position, private_mode, this);
    // The only tab dragged off its window would only make another such window.
    if (index < 0 || (!target && tab_widget->count() == 1))
        return;
    // The tab is not moved as a widget: its state is read here, while it still exists, and opened
    // again at the other end.
    const TabState tab = tab_state(index);
    if (target) {
        const QTabBar *strip = target->tab_widget->tabBar();
        // Let go over the target's third tab, it goes in at 2; over no tab in a strip of four, it
        // goes in at 4, the end.
        const int at = strip->tabAt(strip->mapFromGlobal(global_position));
        target->open_tab_state(tab, at >= 0 ? at : target->tab_widget->count());
        target->raise();
        target->activateWindow();
    } else {
        const WindowState alone{{}, {}, {tab}, 0};
        auto *window = new TarnelBrowser(private_mode, &alone);
        window->move(global_position);
        fit_on_screen(window);
        window->show();
    }
    // Removed only after its copy is open. The window can become empty here only when there was a
    // target, since the check above stops a lone tab without one.
    remove_tab(index);
    if (tab_widget->count() == 0)
        close();
}
