#pragma once

#include <QString>
#include <QStringList>

// Sites for which the user chose never to be asked to save a login, kept in
// the Settings store.
bool is_never_save_site(const QString &origin);
void add_never_save_site(const QString &origin);
QStringList never_save_sites();
void remove_never_save_site(const QString &origin);
