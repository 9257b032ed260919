#pragma once

#include "stores/page_logins.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <optional>

class EnhancedPasswordManager;
class QAuthenticator;
class QUrl;
class QWebEnginePage;

// Answers a site or proxy that asks for a user name and password (HTTP
// authentication) with the "Sign in" dialog, filled from the saved logins of
// the site. Cancel refuses, so the server's own page shows; the engine never
// sends credentials the user did not give. A sign-in that worked is offered
// for saving, except on private pages. A page asks one question at a time,
// and after two refusals no more until the user acts on it.
class PageSignIn : public QObject
{
    Q_OBJECT

public:
    PageSignIn(EnhancedPasswordManager &passwords, QWidget *window);

    void watch(QWebEnginePage *page);

signals:
    void saveOffered(QWebEnginePage *page, const LoginOffer &offer);

private:
    struct Credentials
    {
        QString username;
        QString password;
    };

    void sign_in(QWebEnginePage *page, const QUrl &address, QAuthenticator *authenticator, const QString &proxy);
    std::optional<Credentials> ask_for_site(const QUrl &address, const QString &realm);
    std::optional<Credentials> ask_for_proxy(const QString &proxy, const QString &realm);
    void page_loaded(QWebEnginePage *page, bool success);

    EnhancedPasswordManager &passwords;
    QWidget *const window;
    // Credentials given and not yet known to work, per page.
    std::map<QWebEnginePage *, LoginOffer> trying;
};
