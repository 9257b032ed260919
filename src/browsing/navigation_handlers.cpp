// The main window's navigation: the toolbar buttons and the address bar.
#include "app/tarnel_browser.h"

#include "browsing/address_rules.h"
#include "browsing/error_page.h"
#include "browsing/history_steps.h"
#include "protection/https_upgrades.h"
#include "protection/protection_switches.h"
#include "protection/security_manager.h"
#include "protection/shared_filter.h"
#include "settings/preference_reads.h"
#include "tools/reading_mode_web_view.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QWebEngineView>

void TarnelBrowser::navigate_back()
{
    QWebEngineView *view = current_web_view();
    if (qobject_cast<ReadingModeWebView *>(view))
        toggle_reading_mode();
    else if (view)
        step_through_history(view, -1);
}

void TarnelBrowser::navigate_forward()
{
    if (QWebEngineView *view = current_web_view())
        step_through_history(view, 1);
}

// A page of the browser's own in place of one that failed or crashed is
// reloaded as the page it stands for.
void TarnelBrowser::reload_page()
{
    QWebEngineView *view = current_web_view();
    if (!view)
        return;
    const QUrl failed = failed_url_shown(view);
    if (failed.isEmpty())
        view->reload();
    else
        view->load(failed);
}

void TarnelBrowser::go_home()
{
    navigate_to_url(QUrl(stored_home_page()));
}

void TarnelBrowser::navigate_to_url(const std::optional<QUrl> &address)
{
    QUrl target;
    if (address) {
        target = *address;
    } else {
        const TypedAddress typed = classify_typed_text(url_bar->text());
        target = QUrl(typed.kind == TypedAddress::Kind::Search
                          ? get_search_url(stored_search_engine(), typed.text)
                          : typed.text);
        // The user did not ask for HTTPS: a site without it is still reached.
        if (typed.kind == TypedAddress::Kind::HttpsCompleted)
            https_upgrades().attempting(target);
    }
    QWebEngineView *view = current_web_view();
    if (!view)
        return;
    const auto plain_lists = SharedFilter::instance().plain_lists();
    if (protection_switches().safe_browsing && plain_lists && !plain_lists->is_url_safe(page_behind(target).toString())) {
        QMessageBox::warning(this, QStringLiteral("Security Warning"),
                             QStringLiteral("This website has been identified as potentially dangerous."));
        return;
    }
    view->load(target);
}

QString TarnelBrowser::get_search_url(const QString &engine, const QString &query) const
{
    return search_url(engine, query, stored_custom_search());
}
