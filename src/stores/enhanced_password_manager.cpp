/*
 * Keeps website logins in a settings store, each password sealed under one key that is fetched
 * from a key store and then held in memory. Saving, opening and listing get that key through
 * encryption_key, which tells a key store that has no key from one that fails; callers treat the
 * two differently. A password is sealed together with its login's key text, so opening needs the
 * same address and user name. Finding user names and deleting logins work on the settings store
 * alone and need no key.
 */
#include "stores/enhanced_password_manager.h"

#include "settings/settings_stores.h"
#include "stores/keychain_key_store.h"
#include "stores/login_keys.h"
#include "stores/secret_box.h"
#include "stores/stores_log.h"

#include <QSettings>

#include <sodium.h>

#include <algorithm>

EnhancedPasswordManager::EnhancedPasswordManager()
    : EnhancedPasswordManager(std::make_unique<KeychainKeyStore>())
{
}

// The key store is not asked here. The first call that needs the key asks it, so constructing the
// manager succeeds even when the keyring does not answer.
EnhancedPasswordManager::EnhancedPasswordManager(std::unique_ptr<KeyStore> key_store)
    : store(stores::open(stores::passwords))
    , key_store(std::move(key_store))
{
}

EnhancedPasswordManager::~EnhancedPasswordManager()
{
    if (!key.isEmpty())
        sodium_memzero(key.data(), std::size_t(key.size()));
}

// Gives the cached key, or reads it and caches it. Failures are not cached, so the next call asks
// the key store again. With KeyUse::Read, a missing key sets `absent` and leaves `error`
// untouched; other failures fill `error` and leave `absent` alone. Callers that pass `absent` must
// therefore look at it before using the error text.
std::optional<QByteArray> EnhancedPasswordManager::encryption_key(KeyUse use, QString *error, bool *absent)
{
    if (!key.isEmpty())
        return key;
    const KeyStore::Read read = key_store->read_key();
    // A key of another size is not cached, and it is not replaced either: the creating branch
    // below runs for Absent only.
    if (read.status == KeyStore::Read::Status::Found && read.key.size() == secret_box::key_size) {
        key = read.key;
        return key;
    }
    QString reason = read.error;
    if (read.status == KeyStore::Read::Status::Found)
        reason = QStringLiteral("the keyring holds a key of the wrong size");
    if (read.status == KeyStore::Read::Status::Absent) {
        if (use == KeyUse::Read) {
            if (absent)
                *absent = true;
            return std::nullopt;
        }
        // A new key would leave every saved password unreadable for good;
        // they go only when the user deletes them.
        if (holds_sealed_entries()) {
            reason = QStringLiteral("the keyring holds no key for the saved passwords, so they cannot be read; "
                                    "delete them before saving new ones");
            qCWarning(lcStores) << "the password store's key is unavailable:" << reason;
            if (error)
                *error = reason;
            return std::nullopt;
        }
        const QByteArray fresh = secret_box::new_key();
        // The key must be in the key store before it is cached and used. Sealing under a key that
        // was not written would leave entries that cannot be opened after a restart.
        if (!fresh.isEmpty() && key_store->write_key(fresh, &reason)) {
            key = fresh;
            return key;
        }
    }
    qCWarning(lcStores) << "the password store's key is unavailable:" << reason;
    if (error)
        *error = reason;
    return std::nullopt;
}

// Entries with an empty value do not count, since there is nothing in them that a new key could
// make unreadable.
bool EnhancedPasswordManager::holds_sealed_entries() const
{
    const QStringList entries = store->allKeys();
    return std::any_of(entries.begin(), entries.end(),
                       [this](const QString &entry) { return !store->value(entry).toString().isEmpty(); });
}

// The store is written last, after both the key and the sealing have succeeded, so a failed save
// leaves an earlier password for the same login as it was.
bool EnhancedPasswordManager::save_password(const QString &url, const QString &username, const QString &password,
                                            QString *error)
{
    const auto secret_key = encryption_key(KeyUse::ReadOrCreate, error);
    if (!secret_key)
        return false;
    // The third argument ties the sealed value to its login; get_password must pass the same text
    // to open it.
    const QString sealed = secret_box::seal(password, *secret_key, stored_login_key(url, username));
    if (sealed.isEmpty()) {
        if (error)
            *error = QStringLiteral("the password could not be encrypted");
        return false;
    }
    store->setValue(login_key(url, username), sealed);
    return true;
}

PasswordLookup EnhancedPasswordManager::get_password(const QString &url, const QString &username)
{
    const QString sealed = store->value(login_key(url, username), QString()).toString();
    // A missing entry and an empty one both count as Absent. This is settled before the key is
    // fetched, so looking up an unsaved login does not touch the keyring.
    if (sealed.isEmpty())
        return {PasswordLookup::Status::Absent, QString(), QString()};
    QString error;
    bool key_absent = false;
    const auto secret_key = encryption_key(KeyUse::Read, &error, &key_absent);
    // encryption_key writes no error text for an absent key, so that case brings its own here.
    if (!secret_key) {
        // Without a key in the keyring, no saved value can ever be opened.
        return key_absent ? PasswordLookup{PasswordLookup::Status::Unreadable, QString(),
                                           QStringLiteral("the keyring holds no key for saved passwords")}
                          : PasswordLookup{PasswordLookup::Status::Unavailable, QString(), error};
    }
    const QString place = stored_login_key(url, username);
    if (const auto password = secret_box::open(sealed, *secret_key, place)) {
        // Values from before sealing bound each to its login take that form
        // at their first use, here where they were found.
        if (secret_box::is_unbound(sealed))
            store->setValue(place, secret_box::seal(*password, *secret_key, place));
        return {PasswordLookup::Status::Found, *password, QString()};
    }
    return {PasswordLookup::Status::Unreadable, QString(), QStringLiteral("the saved value cannot be decrypted")};
}

std::optional<std::vector<SavedLogin>> EnhancedPasswordManager::get_saved_logins(const QString &url, QString *error)
{
    return logins(url, Passwords::Open, error);
}

std::optional<std::vector<SavedLogin>> EnhancedPasswordManager::list_logins(const QString &url, QString *error)
{
    return logins(url, Passwords::Leave, error);
}

std::optional<std::vector<SavedLogin>> EnhancedPasswordManager::logins(const QString &url, Passwords passwords,
                                                                       QString *error)
{
    std::vector<SavedLogin> found;
    // allKeys returns a list of its own, so get_password may rewrite an entry during the loop
    // without disturbing it.
    for (const QString &entry : store->allKeys()) {
        const auto parts = split_login_key(entry);
        if (!parts || !parts->url.contains(url))
            continue;
        if (passwords == Passwords::Leave) {
            found.push_back({parts->url, parts->username, QString()});
            continue;
        }
        const PasswordLookup lookup = get_password(parts->url, parts->username);
        // An unavailable key would fail for the other logins too, so the whole listing ends. An
        // unreadable value concerns its own entry, which is listed with an empty password.
        if (lookup.status == PasswordLookup::Status::Unavailable) {
            if (error)
                *error = lookup.error;
            return std::nullopt;
        }
        found.push_back({parts->url, parts->username, lookup.password});
    }
    if (passwords == Passwords::Leave) {
        // Listing asks the keyring as opening would: nothing is shown that
        // could not be used, and an empty list means a usable store.
        bool absent = false;
        if (!encryption_key(KeyUse::Read, error, &absent) && !absent)
            return std::nullopt;
    }
    return found;
}

// Foretells what save_password would meet without making a key: KeyUse::Read never creates one. An
// absent key is fine as long as no sealed entries exist, because the first save may then create
// it.
bool EnhancedPasswordManager::can_save(QString *error)
{
    bool absent = false;
    if (encryption_key(KeyUse::Read, error, &absent))
        return true;
    if (!absent)
        return false;
    if (holds_sealed_entries()) {
        if (error)
            *error = QStringLiteral("the keyring holds no key for the saved passwords");
        return false;
    }
    return true;
}

QStringList EnhancedPasswordManager::usernames_for(const QString &url) const
{
    // The key for an empty user name is the part shared by all logins of this address, so whatever
    // follows it in an entry is the user name.
    const QString prefix = stored_login_key(url, QString());
    QStringList names;
    for (const QString &entry : store->allKeys()) {
        if (entry.startsWith(prefix) && !store->value(entry).toString().isEmpty())
            names.append(entry.mid(prefix.size()));
    }
    return names;
}

// The encryption key stays. Once the last sealed entry is gone, an absent key no longer blocks
// saving, as a new one may then be made.
void EnhancedPasswordManager::delete_password(const QString &url, const QString &username)
{
    store->remove(login_key(url, username));
}
