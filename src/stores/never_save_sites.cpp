/*
 * Keeps the list of sites excluded from saving as one string list under a single settings key.
 * Each call reads it afresh, and origins match only as exact strings.
 */
#include "stores/never_save_sites.h"

#include "settings/settings_stores.h"


bool is_never_save_site(const QString &origin)
{
    return never_save_sites().contains(origin);
}

QStringList never_save_sites()
{
    return stores::open(stores::settings)->value(keys::password_never_save).toStringList();
}

void remove_never_save_site(const QString &origin)
{
    const auto settings = stores::open(stores::settings);
    QStringList sites = settings->value(keys::password_never_save).toStringList();
    // Nothing is written when the origin wasn't listed.
    if (sites.removeAll(origin) > 0)
        settings->setValue(keys::password_never_save, sites);
}

void add_never_save_site(const QString &origin)
{
    const auto settings = stores::open(stores::settings);
    QStringList sites = settings->value(keys::password_never_save).toStringList();
    // Keeps the list free of duplicates.
    if (sites.contains(origin))
        return;
    sites.append(origin);
    settings->setValue(keys::password_never_save, sites);
}
