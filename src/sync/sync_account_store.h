#pragma once

#include "sync/sync_engine.h"

#include <optional>

// Where the sync account lives: server, user name, machine and what to sync
// in the Settings store; the server password and the passphrase in the
// desktop keyring only, never in a file.
namespace sync_keys {
inline const QString enabled = QStringLiteral("sync_enabled");
inline const QString server = QStringLiteral("sync_server");
inline const QString user = QStringLiteral("sync_user");
inline const QString machine_id = QStringLiteral("sync_machine_id");
inline const QString machine_name = QStringLiteral("sync_machine_name");
inline const QString bookmarks = QStringLiteral("sync_bookmarks");
inline const QString history = QStringLiteral("sync_history");
inline const QString tabs = QStringLiteral("sync_tabs");
inline const QString logins = QStringLiteral("sync_logins");
inline const QString history_days = QStringLiteral("sync_history_days");
}  // namespace sync_keys

// The account as stored, without its secrets.
SyncAccount stored_sync_account();
// Gives this machine its random id the first time.
void store_sync_account(const SyncAccount &account);
bool sync_enabled();
void set_sync_enabled(bool enabled);

// False, with the reason, when the keyring cannot keep or give them.
bool store_sync_secrets(const QString &password, const QString &passphrase, QString *problem);
bool load_sync_secrets(SyncAccount &account, QString *problem);
bool forget_sync_secrets(QString *problem);
