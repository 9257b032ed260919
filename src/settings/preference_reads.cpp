/*
 * Reads single text settings, opening the Settings store anew on each call and passing the default
 * along with the key.
 */
#include "settings/preference_reads.h"

#include "settings/data_locations.h"
#include "settings/settings_stores.h"

namespace {

QString read_text(const QString &key, const QString &fallback)
{
    // The fallback stands in only for an absent key; a stored empty string comes back empty.
    return stores::open(stores::settings)->value(key, fallback).toString();
}

}  // namespace

QString default_home_page()
{
    return QStringLiteral("https://www.google.com/");
}

QString stored_home_page()
{
    return read_text(keys::home_page, default_home_page());
}

QString stored_search_engine()
{
    return read_text(keys::search_engine, QStringLiteral("Google"));
}

QString stored_custom_search()
{
    return read_text(keys::custom_search, QString());
}

QString stored_download_folder()
{
    const QString chosen = read_text(keys::download_path, QString());
    // An empty stored path counts as no choice, so clearing the setting brings back the desktop's
    // folder.
    return chosen.isEmpty() ? download_folder() : chosen;
}
