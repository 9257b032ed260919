/*
 * Keeps zoom factors in the settings under a key made from the host; an empty host is neither
 * looked up nor stored.
 */
#include "browsing/site_zoom.h"

#include "settings/settings_stores.h"

#include <QtMath>

namespace {

QString key_for(const QString &host)
{
    return QStringLiteral("site_zoom/") + host;
}

}  // namespace

std::optional<double> stored_site_zoom(const QString &host)
{
    if (host.isEmpty())
        return std::nullopt;
    const QVariant value = stores::open(stores::settings)->value(key_for(host));
    bool ok = false;
    const double factor = value.toDouble(&ok);
    // A host without an entry gives an invalid value, whose conversion fails, so it reads as no
    // choice.
    return ok ? std::optional<double>(factor) : std::nullopt;
}

void store_site_zoom(const QString &host, double factor)
{
    if (host.isEmpty())
        return;
    const auto settings = stores::open(stores::settings);
    // Compared in whole percent: 1.004 rounds to 100 and removes the entry, 1.01 is stored.
    if (qRound(factor * 100) == 100)
        settings->remove(key_for(host));
    else
        settings->setValue(key_for(host), factor);
}

QString zoom_text(double factor)
{
    return QStringLiteral("%1 %").arg(qRound(factor * 100));
}
