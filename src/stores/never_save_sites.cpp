#include "stores/never_save_sites.h"

#include "settings/settings_stores.h"

#include <QStringList>

bool is_never_save_site(const QString &origin)
{
    return stores::open(stores::settings)->value(keys::password_never_save).toStringList().contains(origin);
}

void add_never_save_site(const QString &origin)
{
    const auto settings = stores::open(stores::settings);
    QStringList sites = settings->value(keys::password_never_save).toStringList();
    if (sites.contains(origin))
        return;
    sites.append(origin);
    settings->setValue(keys::password_never_save, sites);
}
