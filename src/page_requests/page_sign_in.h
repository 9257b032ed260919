#pragma once

#include "stores/page_logins.h"

#include <QObject>
#include <QPointer>

#include <map>

class EnhancedPasswordManager;
class QAuthenticator;
class QUrl;
class QWebEnginePage;

// Answers a site or proxy that asks for a user name and password (HTTP
// authentication) with the "Sign in" dialog, filled from the saved logins of
// the site. Cancel refuses, so the server's own page shows; the engine never
// sends credentials the user did not give. A sign-in that worked is offered
// for saving, except on private pages.
class PageSignIn : public QObject
{
    Q_OBJECT

public:
    PageSignIn(EnhancedPasswordManager &passwords, QWidget *window);

    void watch(QWebEnginePage *page);

signals:
    void saveOffered(QWebEnginePage *page, const LoginOffer &offer);

private:
    void sign_in(QWebEnginePage *page, const QUrl &address, QAuthenticator *authenticator, const QString &proxy);
    void page_loaded(QWebEnginePage *page, bool success);

    EnhancedPasswordManager &passwords;
    QWidget *const window;
    // Credentials given and not yet known to work, per page.
    std::map<QWebEnginePage *, LoginOffer> trying;
};
