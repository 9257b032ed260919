// The main window's handlers of page events. Each acts on the view that sent
// the event, and on the window-wide displays only when that view is current.
#include "app/tarnel_browser.h"

#include "app/theme_icon.h"
#include "browsing/browser_page.h"
#include "browsing/error_page.h"
#include "browsing/page_display.h"
#include "page_requests/certificate_exceptions.h"
#include "protection/https_upgrades.h"
#include "tools/reading_mode_web_view.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QWebEnginePage>
#include <QWebEngineView>

void TarnelBrowser::update_progress(int progress)
{
    progress_bar->setValue(progress);
    progress_bar->setVisible(progress < 100);
}

void TarnelBrowser::page_loaded(QWebEngineView *view, bool success)
{
    // A page put aside (reading mode) has stopped whatever it was loading.
    if (view->page()->lifecycleState() != QWebEnginePage::LifecycleState::Active)
        return;
    if (!success) {
        auto *page = qobject_cast<BrowserPage *>(view->page());
        if (!page || page->failed_where_asked())
            show_failure(view);
        else
            update_url(view, view->url());  // the page stays where it is
        return;
    }
    https_upgrades().settled(view->url());
    // The error page is the browser's own, not a visit.
    if (!private_mode && failed_url_shown(view).isEmpty())
        record_visit(view->url().toString(), view->title());
    if (is_current(view))
        security_indicator->setPixmap(indicator_pixmap(page_security_icon(view->page())));
}

void TarnelBrowser::show_failure(QWebEngineView *view)
{
    if (const auto plain = https_upgrades().fallback(view->url()))
        view->load(*plain);
    else
        show_error_page(view);
}

void TarnelBrowser::update_title(QWebEngineView *view, const QString &title)
{
    const int index = tab_widget->indexOf(view);
    if (index >= 0)
        tab_widget->setTabText(index, tab_text_for_title(title));
    if (is_current(view))
        setWindowTitle(window_title_for(title));
}

void TarnelBrowser::update_url(QWebEngineView *view, const QUrl &url)
{
    if (!is_current(view))
        return;
    // What the user is typing stays until Return or Escape.
    const bool editing = focusWidget() == url_bar;
    if (editing && url_bar->isModified())
        return;
    url_bar->setText(shown_address(view, url).toString());
    if (editing)
        url_bar->selectAll();
}

// The error page stands for the address that failed, which the user may want
// to correct and try again; a reading view for the page it shows as an article.
QUrl TarnelBrowser::shown_address(const QWebEngineView *view, const QUrl &url) const
{
    if (auto *reading = qobject_cast<const ReadingModeWebView *>(view))
        return QUrl(reading->original_url);
    const QUrl failed = failed_url_shown(view);
    return failed.isEmpty() ? url : failed;
}

void TarnelBrowser::update_favicon(QWebEngineView *view, const QIcon &icon)
{
    const int index = tab_widget->indexOf(view);
    if (index >= 0)
        tab_widget->setTabIcon(index, icon);
}
