#pragma once

#include <QString>

#include <optional>

// Saved logins are keyed "{url}_{username}" with nothing escaped.
QString login_key(const QString &url, const QString &username);
// The key as the settings store keeps it, whichever form it was given in:
// runs of "/" made one, none at either end.
QString stored_login_key(const QString &url, const QString &username);

struct LoginKeyParts
{
    QString url;
    QString username;
};

// The site and user name of a key: the user name is the part after the last
// "_". No parts for keys without "_" or ending in "_username" or "_password".
std::optional<LoginKeyParts> split_login_key(const QString &key);
