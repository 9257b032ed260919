#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The account's keys, worked out from the passphrase and the account's salt
// with Argon2id: one seals files (XChaCha20-Poly1305), one names records
// (keyed BLAKE2b), so neither the server nor anyone holding the files can
// read an address, a title or a password, or tell which records they hold.
class SyncCipher
{
public:
    static constexpr int salt_size = 16;
    // The salt a new account folder is given: one of its own, made from the
    // folder's address and user name, so that two machines setting the
    // folder up at the same moment make the same one.
    static QByteArray account_salt(const QString &folder, const QString &user);

    // Nothing when the machine cannot spare the memory Argon2id asks for.
    static std::optional<SyncCipher> derive(const QString &passphrase, const QByteArray &salt);

    // A file's contents bound to its name: renamed, cut short or altered, it
    // does not open.
    QByteArray seal(const QByteArray &plain, const QString &name) const;
    std::optional<QByteArray> open(const QByteArray &sealed, const QString &name) const;

    QByteArray record_id(const QString &kind, const QString &key) const;

private:
    SyncCipher() = default;
    QByteArray file_key;
    QByteArray id_key;
};
