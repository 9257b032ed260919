#include "browsing/browser_page.h"

BrowserPage::BrowserPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
}

bool BrowserPage::failed_where_asked() const
{
    return url() == asked_for;
}

bool BrowserPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool is_main_frame)
{
    const bool accepted = QWebEnginePage::acceptNavigationRequest(url, type, is_main_frame);
    if (accepted && is_main_frame)
        asked_for = url;
    return accepted;
}
