/*
 * Moves page addresses from HTTP to HTTPS and back, keeping a record by host. `upgrade` and
 * `attempting` note a host before its load; afterwards `settled` clears it, or `fallback` moves it
 * to `plain_only`, from which nothing here removes it.
 */
#include "protection/https_upgrades.h"

#include <QHostAddress>

namespace {

bool is_plain_http(const QUrl &address)
{
    return address.scheme() == QLatin1String("http");
}

bool is_secure(const QUrl &address)
{
    return address.scheme() == QLatin1String("https");
}

}  // namespace

bool is_loopback_host(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Parses literal addresses only, with no name lookup; any other name gives a null address.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::optional<QUrl> HttpsUpgrades::upgrade(const QUrl &address, bool is_redirect)
{
    const QString host = address.host();
    if (!is_plain_http(address) || host.isEmpty() || is_loopback_host(host) || plain_only.contains(host))
        return std::nullopt;
    // Upgrading again here would loop between the two schemes.
    if (is_redirect && attempted.contains(host)) {
        give_up_on(host);
        return std::nullopt;
    }
    attempted.insert(host);
    QUrl secure = address;
    secure.setScheme(QStringLiteral("https"));
    // The default port of one scheme is the default of the other.
    if (secure.port() == 80)
        secure.setPort(-1);
    return secure;
}

void HttpsUpgrades::attempting(const QUrl &secure)
{
    if (is_secure(secure) && !secure.host().isEmpty())
        attempted.insert(secure.host());
}

std::optional<QUrl> HttpsUpgrades::fallback(const QUrl &failed)
{
    if (!is_secure(failed) || !attempted.contains(failed.host()))
        return std::nullopt;
    // Must be recorded before the plain address is loaded, or `upgrade` would send it straight
    // back to HTTPS.
    give_up_on(failed.host());
    QUrl plain = failed;
    plain.setScheme(QStringLiteral("http"));
    return plain;
}

void HttpsUpgrades::settled(const QUrl &loaded)
{
    if (is_secure(loaded))
        attempted.remove(loaded.host());
}

void HttpsUpgrades::give_up_on(const QString &host)
{
    attempted.remove(host);
    plain_only.insert(host);
}

HttpsUpgrades &https_upgrades()
{
    static HttpsUpgrades upgrades;
    return upgrades;
}
