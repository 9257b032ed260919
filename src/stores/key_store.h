#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Where the password store's encryption key lives: the desktop keyring.
class KeyStore
{
public:
    struct Read
    {
        enum class Status { Found, Absent, Unavailable } status;
        QByteArray key;
        QString error;
    };

    virtual ~KeyStore() = default;
    virtual Read read_key() = 0;
    // False, with the reason in `error`, when the key could not be kept.
    virtual bool write_key(const QByteArray &key, QString *error) = 0;
};
