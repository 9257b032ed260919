/*
 * Reduces an address to the origin that logins are compared by, and an origin to the name shown
 * for it.
 */
#include "stores/login_origin.h"

#include <QUrl>

QString login_origin(const QUrl &address)
{
    const QString scheme = address.scheme();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || address.host().isEmpty())
        return QString();
    const int default_port = scheme == QLatin1String("https") ? 443 : 80;
    QString host = address.host(QUrl::FullyEncoded);
    // QUrl returns an IPv6 host without its brackets; they are needed to tell it from a port.
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QString origin = scheme + QLatin1String("://") + host;
    if (address.port(default_port) != default_port)
        origin += QLatin1Char(':') + QString::number(address.port());
    return origin;
}

QString login_site_name(const QString &origin)
{
    // The origin carries a port only when it is not the scheme's own.
    return QUrl(origin).authority();
}
