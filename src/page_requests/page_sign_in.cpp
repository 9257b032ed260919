/*
 * Answers authentication requests by filling in the engine's `QAuthenticator` while its signal is
 * being handled. What the user gave for a site is kept in `trying` until the page's next event
 * tells how it went: another request means it failed, while a finished load takes the entry out
 * and, on success, may offer it for saving.
 */
#include "page_requests/page_sign_in.h"

#include "browsing/page_asks.h"
#include "page_requests/permission_texts.h"
#include "page_requests/requests_log.h"
#include "page_requests/sign_in_dialog.h"
#include "stores/enhanced_password_manager.h"
#include "stores/login_origin.h"

#include <QAuthenticator>
#include <QWebEnginePage>
#include <QWebEngineProfile>

PageSignIn::PageSignIn(EnhancedPasswordManager &passwords, QWidget *window)
    : QObject(window),
      passwords(passwords),
      window(window)
{
}

void PageSignIn::watch(QWebEnginePage *page)
{
    // The empty proxy name is what marks a site's request in `sign_in`.
    connect(page, &QWebEnginePage::authenticationRequired, this,
            [this, page](const QUrl &address, QAuthenticator *authenticator) {
                sign_in(page, address, authenticator, QString());
            });
    connect(page, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this, page](const QUrl &address, QAuthenticator *authenticator, const QString &proxy) {
                sign_in(page, address, authenticator, proxy);
            });
    connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool success) { page_loaded(page, success); });
    // The pointer serves only as a map key here and is not followed, so it may be used although
    // the page is gone.
    connect(page, &QObject::destroyed, this, [this, page] { trying.erase(page); });
}

// The engine reads `authenticator` once this call returns, so the dialogs must block until the
// user is done. As an example, a wrong password is stored in `trying`, the site asks again and the
// entry is erased; the right one then replaces it and is still there when the load finishes.
void PageSignIn::sign_in(QWebEnginePage *page, const QUrl &address, QAuthenticator *authenticator,
                         const QString &proxy)
{
    // Asked again: what was given did not work.
    trying.erase(page);
    const QString origin = login_origin(address);
    const bool for_proxy = !proxy.isEmpty();
    const QPointer<QWebEnginePage> asking(page);
    // The page may be gone once the dialog ends (its tab closed meanwhile).
    const bool offers_saving = !for_proxy && !origin.isEmpty() && !page->profile()->isOffTheRecord();
    // Stays empty when the user cancels and when the page may not ask, so both end in the same
    // refusal below.
    std::optional<Credentials> given;
    // Proxy questions do not go through `PageAsks`, so the limit on a page's questions does not
    // hold them back.
    if (for_proxy) {
        given = ask_for_proxy(proxy, authenticator->realm());
    } else if (PageAsks::of(page).open(PageAsks::Kind::sign_in)) {
        // Once `open` has agreed, `answered` must follow to close the question; it is also told
        // whether the user refused.
        given = ask_for_site(address, authenticator->realm());
        if (asking)
            PageAsks::of(asking).answered(PageAsks::Kind::sign_in, !given);
    } else {
        qCInfo(lcRequests) << "sign-in not asked: the page asks again while asked, or after being refused"
                           << address.host();
    }
    if (!given) {
        // A null authenticator cancels; one left as it was would send an
        // empty user name and password.
        *authenticator = QAuthenticator();
        return;
    }
    authenticator->setUser(given->username);
    authenticator->setPassword(given->password);
    if (offers_saving && asking)
        trying[asking] = {origin, given->username, given->password, false};
}

std::optional<PageSignIn::Credentials> PageSignIn::ask_for_site(const QUrl &address, const QString &realm)
{
    // An empty origin means there is nothing to look up, and the dialog opens blank.
    const QString origin = login_origin(address);
    SignInDialog dialog(site_name(permission_origin(address)), realm, window);
    if (!origin.isEmpty()) {
        // Only the first saved user name is filled in, even if the site has several; the user can
        // type another.
        const QStringList usernames = passwords.usernames_for(origin);
        if (!usernames.isEmpty()) {
            const PasswordLookup saved = passwords.get_password(origin, usernames.first());
            dialog.fill(usernames.first(), saved.password);
        }
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Credentials{dialog.username(), dialog.password()};
}

std::optional<PageSignIn::Credentials> PageSignIn::ask_for_proxy(const QString &proxy, const QString &realm)
{
    // Saved logins are kept by site origin, so nothing is filled in for a proxy.
    SignInDialog dialog(tr("The proxy %1").arg(proxy), realm, window);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Credentials{dialog.username(), dialog.password()};
}

void PageSignIn::page_loaded(QWebEnginePage *page, bool success)
{
    // Loads without a sign-in have no entry and end here.
    const auto given = trying.find(page);
    if (given == trying.end())
        return;
    // Copied, since erasing the entry destroys the original. It is erased whether or not the load
    // worked, so a later load cannot offer it again.
    const LoginOffer tried = given->second;
    trying.erase(given);
    if (!success)
        return;
    if (const auto offer = login_worth_offering(passwords, tried.origin, tried.username, tried.password))
        emit saveOffered(page, *offer);
}
