#pragma once

#include "stores/page_logins.h"

#include <QObject>

#include <functional>
#include <memory>

class EnhancedPasswordManager;
class PageCaptures;
class PageFullScreen;
class PagePermissions;
class PageSignIn;
class QLabel;
class QLineEdit;
class QTabWidget;
class QUrl;
class QWebEnginePage;
class SitePermissions;

// Answers what a window's pages ask of the browser: full screen, a sign-in,
// a client certificate, permissions, protocol handlers and hand-overs to other
// programs. The window makes one and hands it each new page.
class PageRequests : public QObject
{
    Q_OBJECT

public:
    // A private window remembers its decisions in memory only.
    PageRequests(EnhancedPasswordManager &passwords, QTabWidget *tabs, QWidget *window, bool private_window);
    ~PageRequests() override;

    void watch(QWebEnginePage *page);
    // A pop-up window's page: answered as a tab's, its permissions asked in
    // a bar of the pop-up's own over `view`.
    void watch_popup(QWebEnginePage *page, QWidget *popup, QWidget *view);
    // Leaves a page's full screen; false when no page is in full screen.
    bool leave_full_screen();
    // A click on `indicator` shows what the site of the current page may do.
    void show_site_info_on_click(QLabel *indicator);
    // The address bar shows when the page in view captures.
    void show_captures_in(QLineEdit *address_bar);

    SitePermissions &decisions() const { return *remembered; }

signals:
    void saveOffered(QWebEnginePage *page, const LoginOffer &offer);

private:
    void watch_requests(QWebEnginePage *page);
    QWebEnginePage *current_page() const;
    void show_site_info();

    QTabWidget *const tabs;
    QWidget *const window;
    const std::unique_ptr<SitePermissions> remembered;
    PagePermissions *const permissions;
    PageCaptures *const captures;
    PageFullScreen *const full_screen;
    PageSignIn *const sign_in;
    QLabel *indicator = nullptr;
};
