// The main window's handlers of page events. Each acts on the view that sent
// the event, and on the window-wide displays only when that view is current.
#include "app/tarnel_browser.h"

#include "browsing/error_page.h"
#include "browsing/page_display.h"
#include "protection/https_upgrades.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QWebEngineView>

void TarnelBrowser::update_progress(int progress)
{
    progress_bar->setValue(progress);
    progress_bar->setVisible(progress < 100);
}

void TarnelBrowser::page_loaded(QWebEngineView *view, bool success)
{
    if (!success) {
        if (const auto plain = https_upgrades().fallback(view->url()))
            view->load(*plain);
        else
            show_error_page(view);
        return;
    }
    https_upgrades().settled(view->url());
    // The error page is the browser's own, not a visit.
    if (!private_mode && failed_url_shown(view).isEmpty())
        record_visit(view->url().toString(), view->title());
    if (is_current(view))
        security_indicator->setPixmap(QIcon::fromTheme(security_icon_for(view->url().toString())).pixmap(16, 16));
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
    // The error page stands for the address that failed, which the user may
    // want to correct and try again.
    const QUrl failed = failed_url_shown(view);
    url_bar->setText((failed.isEmpty() ? url : failed).toString());
}

void TarnelBrowser::update_favicon(QWebEngineView *view, const QIcon &icon)
{
    const int index = tab_widget->indexOf(view);
    if (index >= 0)
        tab_widget->setTabIcon(index, icon);
}
