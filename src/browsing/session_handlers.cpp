// The main window's part in keeping the session: its tabs as data and back,
// tabs restored without loading until first shown, reopening closed tabs.
#include "app/tarnel_browser.h"

#include "app/app_log.h"
#include "browsing/advanced_web_view.h"
#include "browsing/error_page.h"
#include "browsing/session_keeper.h"
#include "browsing/tab_history.h"
#include "browsing/tab_sleep.h"
#include "protection/enhanced_url_interceptor.h"
#include "tools/reading_mode_web_view.h"

#include <QDataStream>
#include <QIODevice>
#include <QTabBar>
#include <QTabWidget>
#include <QWebEngineHistory>
#include <QWebEngineProfile>

namespace {

constexpr std::size_t closed_tabs_kept = 20;

TabState live_tab_state(const QWebEngineView *view, const QUrl &shown)
{
    TabState tab{shown, view->title(), {}};
    // An error page stands for its address, which is loaded again.
    if (failed_url_shown(view).isEmpty()) {
        QByteArray engine_history;
        QDataStream out(&engine_history, QIODevice::WriteOnly);
        out << *view->history();
        QString problem;
        if (std::optional<QByteArray> storable = storable_tab_history(engine_history, &problem))
            tab.history = std::move(*storable);
        else
            qCWarning(lcApp) << "a tab's history is left out of the session:" << problem;
    }
    return tab;
}

void load_tab_state(QWebEngineView *view, const TabState &tab)
{
    if (!tab.history.isEmpty()) {
        QDataStream in(tab.history);
        in >> *view->history();
        if (in.status() == QDataStream::Ok && view->history()->count() > 0) {
            // The page shown was reached by POST, and is not in the list. (A
            // tab caught while its own list was loading has no address yet.)
            if (!tab.url.isEmpty() && view->history()->currentItem().url() != tab.url)
                view->load(tab.url);
            return;
        }
    }
    view->load(tab.url);
}

}  // namespace

TabState TarnelBrowser::tab_state(int index) const
{
    const QWidget *widget = tab_widget->widget(index);
    if (const auto unloaded = unloaded_tabs.find(widget); unloaded != unloaded_tabs.end())
        return unloaded.value();
    auto *view = qobject_cast<const QWebEngineView *>(widget);
    if (!view)
        return {};
    // A tab in reading mode stands for the page it reads.
    if (auto *reading = qobject_cast<const ReadingModeWebView *>(view); reading && reading->replaced())
        return live_tab_state(reading->replaced(), QUrl(reading->original_url));
    return live_tab_state(view, shown_address(view, view->url()));
}

WindowState TarnelBrowser::session_state() const
{
    WindowState window{saveGeometry(), saveState(), {}, tab_widget->currentIndex()};
    for (int i = 0; i < tab_widget->count(); ++i)
        window.tabs.push_back(tab_state(i));
    return window;
}

// Each tab gets its view at once, but only the current one loads: the
// others wait until they are first shown, so a large session opens fast.
void TarnelBrowser::restore_tabs(const WindowState &state)
{
    QWebEngineProfile *profile = profile_for_new_tab(false);
    install_request_interceptor(profile);
    restoring_tabs = true;
    for (const TabState &tab : state.tabs) {
        auto *view = new AdvancedWebView(profile);
        unloaded_tabs.insert(view, tab);
        insert_tab(view, tab.title);
        tab_sleep->starts_asleep(view);
    }
    restoring_tabs = false;
    tab_widget->setCurrentIndex(qBound(0, state.current, tab_widget->count() - 1));
    load_if_unloaded(current_web_view());
}

void TarnelBrowser::load_if_unloaded(QWebEngineView *view)
{
    const auto unloaded = unloaded_tabs.find(view);
    if (unloaded == unloaded_tabs.end())
        return;
    const TabState tab = unloaded.value();
    unloaded_tabs.erase(unloaded);
    load_tab_state(view, tab);
}

void TarnelBrowser::remember_closed_tab(int index)
{
    closed_tabs.push_back({index, tab_state(index)});
    if (closed_tabs.size() > closed_tabs_kept)
        closed_tabs.erase(closed_tabs.begin());
}

void TarnelBrowser::reopen_closed_tab()
{
    if (closed_tabs.empty())
        return;
    const auto [index, tab] = closed_tabs.back();
    closed_tabs.pop_back();
    open_tab_state(tab, index);
}

void TarnelBrowser::duplicate_tab(int index)
{
    open_tab_state(tab_state(index), index + 1);
}

// A tab made from `tab`, with its history, as the current tab at `index`.
void TarnelBrowser::open_tab_state(const TabState &tab, int index)
{
    AdvancedWebView *view = new_tab_view(false);
    insert_tab(view, tab.title);
    const int at = qMin(index, tab_widget->count() - 1);
    tab_widget->tabBar()->moveTab(tab_widget->count() - 1, at);
    tab_widget->setCurrentIndex(at);
    load_tab_state(view, tab);
}

void TarnelBrowser::reopen_closed_window()
{
    if (std::optional<WindowState> window = SessionKeeper::instance().take_closed_window())
        (new TarnelBrowser(false, &*window))->show();
}

void TarnelBrowser::note_session_change()
{
    if (!private_mode)
        SessionKeeper::instance().changed();
}
