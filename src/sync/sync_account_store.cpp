/*
 * Splits the sync account between two places: plain settings go to the settings store, the
 * password and passphrase to the keyring. An account is therefore put together in two steps,
 * stored_sync_account first and load_sync_secrets after it to fill in the secrets. The on/off
 * switch is stored apart from both, so turning sync off leaves the account as it was.
 */
#include "sync/sync_account_store.h"

#include "settings/settings_stores.h"
#include "stores/keychain_key_store.h"

#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace {

const QString secrets_entry = QStringLiteral("sync-account");

KeychainKeyStore keyring()
{
    return KeychainKeyStore(secrets_entry, std::chrono::seconds(60));
}

// Two 32-bit random numbers, each padded to eight hex digits, make an id of sixteen characters:
// 0x1f becomes "0000001f". Without the padding the length would vary.
QString new_machine_id()
{
    QString id;
    for (int i = 0; i < 2; ++i)
        id += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    return id;
}

}  // namespace

// Settings never written read as everything synced, 90 days of history and the host's name. The
// machine id has no default and stays empty until store_sync_account has run once.
SyncAccount stored_sync_account()
{
    const auto settings = stores::open(stores::settings);
    SyncAccount account;
    account.server = QUrl(settings->value(sync_keys::server).toString());
    account.user = settings->value(sync_keys::user).toString();
    account.machine_id = settings->value(sync_keys::machine_id).toString();
    account.machine_name = settings->value(sync_keys::machine_name, QHostInfo::localHostName()).toString();
    account.kinds.bookmarks = settings->value(sync_keys::bookmarks, true).toBool();
    account.kinds.history = settings->value(sync_keys::history, true).toBool();
    account.kinds.tabs = settings->value(sync_keys::tabs, true).toBool();
    account.kinds.logins = settings->value(sync_keys::logins, true).toBool();
    account.history_days = settings->value(sync_keys::history_days, 90).toInt();
    return account;
}

void store_sync_account(const SyncAccount &account)
{
    const auto settings = stores::open(stores::settings);
    // An id once stored is kept, and the one in `account` is ignored. A caller that needs the new
    // id has to read the account again, since the one passed in is not changed.
    if (settings->value(sync_keys::machine_id).toString().isEmpty())
        settings->setValue(sync_keys::machine_id, new_machine_id());
    settings->setValue(sync_keys::server, account.server.toString());
    settings->setValue(sync_keys::user, account.user);
    settings->setValue(sync_keys::machine_name, account.machine_name);
    settings->setValue(sync_keys::bookmarks, account.kinds.bookmarks);
    settings->setValue(sync_keys::history, account.kinds.history);
    settings->setValue(sync_keys::tabs, account.kinds.tabs);
    settings->setValue(sync_keys::logins, account.kinds.logins);
    settings->setValue(sync_keys::history_days, account.history_days);
}

bool sync_enabled()
{
    return stores::open(stores::settings)->value(sync_keys::enabled, false).toBool();
}

void set_sync_enabled(bool enabled)
{
    stores::open(stores::settings)->setValue(sync_keys::enabled, enabled);
}

bool store_sync_secrets(const QString &password, const QString &passphrase, QString *problem)
{
    // Both secrets share one keyring entry, so they are replaced and removed together and cannot
    // come from two different saves.
    const QByteArray secrets =
        QJsonDocument(QJsonObject{{QStringLiteral("password"), password}, {QStringLiteral("passphrase"), passphrase}})
            .toJson(QJsonDocument::Compact);
    return keyring().write_key(secrets, problem);
}

bool load_sync_secrets(SyncAccount &account, QString *problem)
{
    const KeyStore::Read read = keyring().read_key();
    // The account is left untouched on failure, and the message tells an entry that is not there
    // from a keyring that does not work.
    if (read.status != KeyStore::Read::Status::Found) {
        *problem = read.status == KeyStore::Read::Status::Absent
                       ? QObject::tr("The keyring holds no sync password")
                       : QObject::tr("The keyring cannot be used: %1").arg(read.error);
        return false;
    }
    const QJsonObject secrets = QJsonDocument::fromJson(read.key).object();
    account.password = secrets.value(QStringLiteral("password")).toString();
    account.passphrase = secrets.value(QStringLiteral("passphrase")).toString();
    return true;
}

bool forget_sync_secrets(QString *problem)
{
    return keyring().remove_key(problem);
}
