// The main window's side of the Tab Memory window: its tabs as the window
// lists them, and what the user chose for them.
#include "app/tarnel_browser.h"

#include "app/open_windows.h"
#include "browsing/tab_sleep.h"
#include "tools/tab_memory_window.h"

#include <QTabWidget>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Frozen and discarded are told apart because only a discarded page counts as asleep, and sleeping
// tabs get no process figures in the rows.
TabLife life_of(QWebEngineView *view)
{
    switch (view->page()->lifecycleState()) {
    case QWebEnginePage::LifecycleState::Frozen:
        return TabLife::frozen;
    case QWebEnginePage::LifecycleState::Discarded:
        return TabLife::asleep;
    case QWebEnginePage::LifecycleState::Active:
        break;
    }
    return TabLife::active;
}

}  // namespace

void TarnelBrowser::show_tab_memory()
{
    // The three functions capture nothing and ask for the open windows at each call, so they keep
    // working when the window that made them has gone.
    TabMemoryWindow::Tabs tabs;
    tabs.list = [] {
        std::vector<TabMemoryWindow::ListedTab> listed;
        for (TarnelBrowser *window : open_main_windows()) {
            for (int index = 0; index < window->tab_widget->count(); ++index) {
                auto *view = qobject_cast<QWebEngineView *>(window->tab_widget->widget(index));
                // Tabs that hold no web view are left out, so a place in the result is not a tab
                // index.
                if (!view)
                    continue;
                const TabState state = window->tab_state(index);
                // A restored tab not shown yet has loaded nothing.
                const TabLife life = window->unloaded_tabs.contains(view) ? TabLife::asleep : life_of(view);
                listed.push_back({view, state.title, state.url, life});
            }
        }
        return listed;
    };
    tabs.put_to_sleep = [](QWebEngineView *view, TabSleep::Outcome done) {
        // The window whose tab_sleep knows the view gets the request, and the search ends there.
        for (TarnelBrowser *window : open_main_windows()) {
            if (window->tab_sleep->knows(view))
                return window->tab_sleep->put_to_sleep(view, std::move(done));
        }
        // No window knows the view any more. The answer is still given, because the caller counts
        // one for each view it asked about.
        done(false, tr("it was closed"));
    };
    tabs.close = [](QWebEngineView *view) {
        for (TarnelBrowser *window : open_main_windows())
            window->close_tab_of(view);
    };
    TabMemoryWindow::show_window(std::move(tabs));
}
