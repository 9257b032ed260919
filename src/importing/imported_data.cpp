/*
 * Decides which addresses an import keeps, by strict parsing and a fixed list of schemes.
 */
#include "importing/imported_data.h"

#include <QUrl>

bool is_importable_address(const QString &url)
{
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid())
        return false;
    const QString scheme = address.scheme();
    // File addresses usually name no host, so they are let through before the host check.
    if (scheme == QLatin1String("file"))
        return true;
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp"))
        && !address.host().isEmpty();
}
