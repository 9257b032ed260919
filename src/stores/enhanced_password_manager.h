#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class KeyStore;
class QSettings;

struct SavedLogin
{
    QString url;
    QString username;
    QString password;
};

struct PasswordLookup
{
    enum class Status {
        Found,
        Absent,       // nothing saved for the login
        Unavailable,  // the keyring holding the key could not be used
        Unreadable,   // the value was altered or sealed under another key
    };
    Status status;
    QString password;  // empty unless found
    QString error;
};

// Saved logins in the "Passwords" store, one entry per site and user name,
// each password sealed under a key that only the desktop keyring holds. The
// key is made on first use, and only then: never while the store holds sealed
// entries, whose key it would make unreadable. Without a keyring, or with a
// locked one, nothing is saved.
class EnhancedPasswordManager
{
public:
    EnhancedPasswordManager();
    explicit EnhancedPasswordManager(std::unique_ptr<KeyStore> key_store);
    ~EnhancedPasswordManager();

    // False, with the reason, when the password could not be kept safely.
    bool save_password(const QString &url, const QString &username, const QString &password,
                       QString *error = nullptr);
    PasswordLookup get_password(const QString &url, const QString &username);
    // Every saved login whose site contains `url`, in key order. Logins that
    // cannot be read are listed without a password. No list when the keyring
    // cannot be used.
    std::optional<std::vector<SavedLogin>> get_saved_logins(const QString &url = QString(),
                                                            QString *error = nullptr);
    void delete_password(const QString &url, const QString &username);

    // Whether a new login could be kept now: the keyring answers and holds
    // the key, or may be given one. False, with the reason, otherwise.
    bool can_save(QString *error = nullptr);
    // The user names saved for exactly the site `url`, read from the entry
    // keys alone: no keyring is asked.
    QStringList usernames_for(const QString &url) const;
    // As get_saved_logins, without opening a single password.
    std::optional<std::vector<SavedLogin>> list_logins(const QString &url = QString(), QString *error = nullptr);

private:
    enum class KeyUse { Read, ReadOrCreate };
    std::optional<QByteArray> encryption_key(KeyUse use, QString *error, bool *absent = nullptr);
    bool holds_sealed_entries() const;
    enum class Passwords { Open, Leave };
    std::optional<std::vector<SavedLogin>> logins(const QString &url, Passwords passwords, QString *error);

    const std::unique_ptr<QSettings> store;
    const std::unique_ptr<KeyStore> key_store;
    QByteArray key;
};
