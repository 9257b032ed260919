#pragma once

#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

// Loopback names and addresses: localhost, 127.0.0.0/8 and ::1.
bool is_loopback_host(const QString &host);

// Page addresses on plain HTTP are tried over HTTPS first. When the secure
// load fails, the page is loaded over HTTP, and its host stays on HTTP for
// the rest of the run. Loopback hosts are never upgraded: local servers
// rarely speak TLS.
//
// The engine asks the request interceptor on the UI thread, and page loads
// finish there too, so the record needs no lock.
class HttpsUpgrades
{
public:
    // The secure address to load in place of a page address, or nothing when
    // the address stays. A redirect back to plain HTTP from a host being
    // upgraded counts as the site refusing HTTPS.
    std::optional<QUrl> upgrade(const QUrl &address, bool is_redirect);

    // A secure address the browser chose for the user, such as a typed
    // address without a scheme: when it fails, the plain one is loaded.
    void attempting(const QUrl &secure);

    // After a failed page load: the plain address to load instead when the
    // failure was one of our secure attempts.
    std::optional<QUrl> fallback(const QUrl &failed);

    // After a page loaded: a secure attempt on its host is settled.
    void settled(const QUrl &loaded);

private:
    void give_up_on(const QString &host);

    QSet<QString> attempted;  // upgraded, outcome not yet known
    QSet<QString> plain_only;
};

// The one record of the running browser, shared by all its profiles.
HttpsUpgrades &https_upgrades();
