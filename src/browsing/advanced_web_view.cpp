#include "browsing/advanced_web_view.h"

#include "browsing/browser_page.h"
#include "browsing/browser_profile.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

AdvancedWebView::AdvancedWebView(QWebEngineProfile *profile, QWidget *parent)
    : QWebEngineView(parent)
{
    setPage(new BrowserPage(profile ? profile : browser_profile(), this));
    connect(this, &QWebEngineView::iconChanged, this, &AdvancedWebView::on_icon_changed);

    QWebEngineSettings *page_settings = settings();
    page_settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    page_settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    page_settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    page_settings->setAttribute(QWebEngineSettings::ScrollAnimatorEnabled, true);
    page_settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    // Only after the user's click or key: the engine's own pop-up blocker.
    page_settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    page_settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    page_settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    page_settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    page_settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    // Screen sharing is asked for like a camera; without this the engine
    // refuses it before anyone is asked.
    page_settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, true);
    // Every address for another program comes to the page, which hands it
    // over at once after the user's click and asks first otherwise.
    page_settings->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
}

void AdvancedWebView::on_icon_changed(const QIcon &icon)
{
    stored_icon = icon;
    emit faviconChanged(icon);
}

QIcon AdvancedWebView::favicon() const
{
    return stored_icon;
}

QWebEngineView *AdvancedWebView::createWindow(QWebEnginePage::WebWindowType type)
{
    auto *view = new AdvancedWebView(page()->profile(), parentWidget());
    emit newViewCreated(view, type);
    return view;
}
