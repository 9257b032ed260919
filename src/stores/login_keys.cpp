#include "stores/login_keys.h"

QString login_key(const QString &url, const QString &username)
{
    return url + QLatin1Char('_') + username;
}

std::optional<LoginKeyParts> split_login_key(const QString &key)
{
    if (key.endsWith(QLatin1String("_username")) || key.endsWith(QLatin1String("_password")))
        return std::nullopt;
    const int last = key.lastIndexOf(QLatin1Char('_'));
    if (last < 0)
        return std::nullopt;
    return LoginKeyParts{key.left(last), key.mid(last + 1)};
}
