/*
 * Builds the context menu of one tab and ties its entries to the window's own tab operations. The
 * tab is remembered by its widget, not its index; entries that need an index look it up when
 * chosen and do nothing if the tab has gone. Closing several tabs goes through close_tabs(), which
 * asks a condition about each index.
 */
#include "browsing/tab_menu.h"

#include "app/tarnel_browser.h"
#include "browsing/tab_sleep.h"

#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Closes the tabs for which `closes` says so, from the last one backwards so
// that the indexes still to come stay valid.
void close_tabs(TarnelBrowser *window, const std::function<bool(int)> &closes)
{
    for (int i = window->tab_widget->count() - 1; i >= 0; --i) {
        if (closes(i))
            window->close_tab(i);
    }
}

}  // namespace

QMenu *tab_menu(TarnelBrowser *window, int index)
{
    auto *menu = new QMenu(window);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Turns null when the tab's widget is deleted, and then at() gives -1.
    QPointer<QWidget> tab = window->tab_widget->widget(index);
    auto *view = qobject_cast<QWebEngineView *>(tab.data());
    // The tab's index when an entry is chosen: tabs may have moved meanwhile.
    const auto at = [window, tab] { return window->tab_widget->indexOf(tab); };

    menu->addAction(QObject::tr("New Tab"), window, &TarnelBrowser::open_tab_for_typing);
    menu->addAction(QObject::tr("Reload"), window, [view] {
        if (view)
            view->reload();
    });
    menu->addAction(QObject::tr("Duplicate"), window, [window, at] {
        if (at() >= 0)
            window->duplicate_tab(at());
    });
    const bool muted = view && view->page()->isAudioMuted();
    menu->addAction(muted ? QObject::tr("Unmute Tab") : QObject::tr("Mute Tab"), window, [window, at] {
        if (at() >= 0)
            window->toggle_tab_muted(at());
    });
    menu->addSeparator();
    menu->addAction(QObject::tr("Close Tab"), window, [window, at] {
        if (at() >= 0)
            window->close_tab(at());
    });
    menu->addAction(QObject::tr("Close Other Tabs"), window, [window, tab] {
        close_tabs(window, [window, tab](int i) { return window->tab_widget->widget(i) != tab; });
    });
    menu->addAction(QObject::tr("Close Tabs to the Right"), window, [window, at] {
        // Read once, before anything closes: with the tab at 2 of five, 4 and then 3 are closed,
        // and neither shifts it.
        const int from = at();
        close_tabs(window, [from](int i) { return from >= 0 && i > from; });
    });
    menu->addSeparator();
    menu->addAction(QObject::tr("Reopen Closed Tab"), window, &TarnelBrowser::reopen_closed_tab);
    menu->addSeparator();
    QAction *sleep = menu->addAction(QObject::tr("Put Tab to Sleep"), window, [window, view] {
        if (!view)
            return;
        // The answer may come later, once the page has been asked, and the window may be gone by
        // then.
        QPointer<TarnelBrowser> told(window);
        window->tab_sleep->put_to_sleep(view, [told](bool slept, const QString &why_awake) {
            if (told && !slept)
                told->statusBar()->showMessage(QObject::tr("The tab stays awake: %1.").arg(why_awake), 5000);
        });
    });
    // This is the state as the menu opens; put_to_sleep() checks the tab again when the entry is
    // chosen.
    sleep->setEnabled(view && tab != window->tab_widget->currentWidget() && !window->tab_sleep->is_asleep(view));
    return menu;
}
