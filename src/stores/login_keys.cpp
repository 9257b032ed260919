/*
 * Joins a site and a user name into one key, gives the form the settings store keeps, and takes a
 * key apart again.
 */
#include "stores/login_keys.h"

#include <QRegularExpression>

QString login_key(const QString &url, const QString &username)
{
    return url + QLatin1Char('_') + username;
}

QString stored_login_key(const QString &url, const QString &username)
{
    static const QRegularExpression slashes(QStringLiteral("/{2,}"));
    QString key = login_key(url, username).replace(slashes, QStringLiteral("/"));
    if (key.startsWith(QLatin1Char('/')))
        key.remove(0, 1);
    if (key.endsWith(QLatin1Char('/')))
        key.chop(1);
    return key;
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
