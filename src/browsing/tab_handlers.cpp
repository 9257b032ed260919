// The main window's tab operations.
#include "app/tarnel_browser.h"

#include "app/theme_icon.h"
#include "browsing/advanced_web_view.h"
#include "browsing/browser_profile.h"
#include "browsing/crash_page.h"
#include "browsing/everyday_keys.h"
#include "browsing/page_leaving.h"
#include "browsing/stop_button.h"
#include "browsing/tab_manager.h"
#include "browsing/tab_sleep.h"
#include "page_requests/desktop_notifications.h"
#include "page_requests/page_requests.h"
#include "popups/popup_blocker.h"
#include "popups/popup_window.h"
#include "protection/blocking_shield.h"
#include "protection/enhanced_url_interceptor.h"
#include "protection/privacy_manager.h"
#include "settings/preference_reads.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

QWebEngineProfile *TarnelBrowser::profile_for_new_tab(bool private_flag)
{
    if (!private_flag && !private_mode)
        return browser_profile();
    if (!private_profile)
        open_private_profile();
    return private_profile.get();
}

// A view for a new tab, on the tab's profile with the request filter in place.
AdvancedWebView *TarnelBrowser::new_tab_view(bool private_flag)
{
    QWebEngineProfile *profile = profile_for_new_tab(private_flag);
    install_request_interceptor(profile);
    return new AdvancedWebView(profile);
}

// Made once per window, with its cookie policy and its own downloads.
void TarnelBrowser::open_private_profile()
{
    private_profile.reset(privacy_manager->set_private_mode(true));
    install_cookie_policy(private_profile.get());
    DesktopNotifications::instance().present_for(private_profile.get());
    take_downloads_of(private_profile.get());
}

AdvancedWebView *TarnelBrowser::add_new_tab(const QUrl &address, const QString &title,
                                            bool private_flag)
{
    AdvancedWebView *view = new_tab_view(private_flag);
    view->load(address.isEmpty() ? QUrl(stored_home_page()) : address);
    insert_tab(view, title);
    return view;
}

// Connects a view to the page-event handlers and shows it as the new current
// tab, or behind the current one for a link opened in the background. Views
// that a page opens as new windows come through here as well.
void TarnelBrowser::insert_tab(AdvancedWebView *view, const QString &title, bool background)
{
    connect(view, &QWebEngineView::loadProgress, this, &TarnelBrowser::update_progress);
    connect(view, &QWebEngineView::titleChanged, this,
            [this, view](const QString &text) { update_title(view, text); });
    connect(view, &QWebEngineView::urlChanged, this,
            [this, view](const QUrl &url) { update_url(view, url); });
    connect(view, &AdvancedWebView::faviconChanged, this,
            [this, view](const QIcon &icon) { update_favicon(view, icon); });
    connect(view->page(), &QWebEnginePage::recentlyAudibleChanged, this, [this, view] { show_tab_audio(view); });
    connect(view->page(), &QWebEnginePage::audioMutedChanged, this, [this, view] { show_tab_audio(view); });
    connect(view, &QWebEngineView::urlChanged, this, &TarnelBrowser::note_session_change);
    connect(view, &QWebEngineView::urlChanged, this, [this, view] { apply_site_zoom(view); });
    connect(view, &QWebEngineView::titleChanged, this, &TarnelBrowser::note_session_change);
    connect(view, &AdvancedWebView::newViewCreated, this, &TarnelBrowser::adopt_view);
    popup_blocker->watch(view);
    blocking_shield->watch(view);

    // A lock belongs to the page that earned it, never to the next one.
    connect(view, &QWebEngineView::loadStarted, this, [this, view] {
        if (is_current(view))
            security_indicator->setPixmap(indicator_pixmap(QStringLiteral("security-low")));
    });
    stop_button->watch(view);
    page_leaving->watch(view);
    tab_sleep->watch(view);
    serve_page(view);
    page_requests->watch(view->page());
    const int index = tab_widget->addTab(view, title);
    if (!background)
        tab_widget->setCurrentIndex(index);
    tab_widget->setTabIcon(index, theme_icon(QStringLiteral("text-html")));
    tab_manager->tab_last_accessed.insert(index, tab_manager->now());
}

// A window a page opened: a tab, or a pop-up window of its own when the page
// gave it a size.
void TarnelBrowser::adopt_view(AdvancedWebView *opened, QWebEnginePage::WebWindowType type)
{
    if (type != QWebEnginePage::WebDialog) {
        insert_tab(opened, QStringLiteral("New Tab"), type == QWebEnginePage::WebBrowserBackgroundTab);
        return;
    }
    auto *popup = new PopupWindow(opened, tab_widget);  // ended with the tabs, before their profile
    connect(opened, &AdvancedWebView::newViewCreated, this, &TarnelBrowser::adopt_view);
    popup_blocker->watch(opened);
    serve_page(opened);
    page_requests->watch_popup(opened->page(), popup, opened);
}

// What a page gets wherever it shows, in a tab or a pop-up window: history
// and the error page, the crash page, printing and saved logins.
void TarnelBrowser::serve_page(AdvancedWebView *view)
{
    connect(view, &QWebEngineView::loadFinished, this, [this, view](bool success) { page_loaded(view, success); });
    connect(view->page(), &QWebEnginePage::renderProcessTerminated, view,
            [view](QWebEnginePage::RenderProcessTerminationStatus status) { show_crash_page(view, status); });
    connect(view->page(), &QWebEnginePage::printRequested, this, [this, view] { print_asked_by_page(view); });
    attach_logins(view);
}

void TarnelBrowser::open_tab_for_typing()
{
    add_new_tab(QUrl(), QStringLiteral("New Tab"), false);
    focus_address_bar(url_bar);
}

void TarnelBrowser::close_tab(int index)
{
    if (tab_widget->count() <= 1) {
        close();
        return;
    }
    QWidget *widget = tab_widget->widget(index);
    auto *view = qobject_cast<QWebEngineView *>(widget);
    if (view && !page_leaving->may_close({view}, [this, view] { close_tab_of(view); }))
        return;
    remember_closed_tab(index);
    remove_tab(index);
}

void TarnelBrowser::remove_tab(int index)
{
    QWidget *widget = tab_widget->widget(index);
    unloaded_tabs.remove(widget);
    if (widget)
        widget->deleteLater();
    tab_widget->removeTab(index);
    note_session_change();
    tab_manager->tab_last_accessed.remove(index);
    tab_manager->inactive_tabs.remove(index);
}

void TarnelBrowser::tab_changed(int index)
{
    if (index < 0)
        return;
    tab_manager->tab_activated(index);
    note_session_change();
    // What was typed belonged to the tab that was current.
    url_bar->setModified(false);
    if (auto *view = qobject_cast<QWebEngineView *>(tab_widget->widget(index))) {
        if (!restoring_tabs)
            load_if_unloaded(view);
        // A tab restored but not loaded yet shows what it was.
        const auto unloaded = unloaded_tabs.constFind(view);
        const bool waiting = unloaded != unloaded_tabs.constEnd();
        update_url(view, waiting ? unloaded->url : view->url());
        update_title(view, waiting ? unloaded->title : view->title());
        show_zoom(view);
    }
}

// A page asks before its tab closes, and may close its tab itself.
void TarnelBrowser::setup_page_leaving()
{
    page_leaving = new PageLeaving(this);
    connect(page_leaving, &PageLeaving::asking, tab_widget, &QTabWidget::setCurrentWidget);
    connect(page_leaving, &PageLeaving::closedByPage, this, &TarnelBrowser::close_tab_of);
}

// The tab may have moved, or gone, while its page was being asked.
void TarnelBrowser::close_tab_of(QWebEngineView *view)
{
    if (const int index = tab_widget->indexOf(view); index >= 0)
        close_tab(index);
}

QList<QWebEngineView *> TarnelBrowser::tab_views() const
{
    QList<QWebEngineView *> views;
    for (int index = 0; index < tab_widget->count(); ++index) {
        if (auto *view = qobject_cast<QWebEngineView *>(tab_widget->widget(index)))
            views << view;
    }
    return views;
}

QWebEngineView *TarnelBrowser::current_web_view() const
{
    return qobject_cast<QWebEngineView *>(tab_widget->currentWidget());
}

bool TarnelBrowser::is_current(const QWebEngineView *view) const
{
    return view && view == tab_widget->currentWidget();
}
