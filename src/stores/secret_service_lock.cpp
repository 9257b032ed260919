/*
 * Finds out over the session bus whether the default keyring is locked. A first call resolves the
 * alias "default" to the path of a collection, and a second reads the Locked property of that
 * path. Both block the calling thread, each for up to ten seconds, so the answer can take about
 * twenty.
 */
#include "stores/secret_service_lock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

namespace {

const QString secrets = QStringLiteral("org.freedesktop.secrets");

}  // namespace

// `problem` must not be null: it is written without a check, though only when the result is empty.
// Callers must tell an empty result from false, which means not locked.
std::optional<bool> default_keyring_locked(QString *problem)
{
    QDBusMessage alias = QDBusMessage::createMethodCall(secrets, QStringLiteral("/org/freedesktop/secrets"),
                                                        QStringLiteral("org.freedesktop.Secret.Service"),
                                                        QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    const QDBusReply<QDBusObjectPath> collection = QDBusConnection::sessionBus().call(alias, QDBus::Block, 10000);
    if (!collection.isValid()) {
        *problem = QObject::tr("the keyring cannot be asked: %1").arg(collection.error().message());
        return std::nullopt;
    }
    // No default collection yet: nothing is locked, the key is simply absent.
    if (collection.value().path() == QLatin1String("/"))
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(secrets, collection.value().path(),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    // Properties.Get wraps its answer in a variant, so the reply is typed QDBusVariant and
    // unwrapped once more below to reach the boolean.
    const QDBusReply<QDBusVariant> locked = QDBusConnection::sessionBus().call(get, QDBus::Block, 10000);
    if (!locked.isValid()) {
        *problem = QObject::tr("the keyring cannot be asked: %1").arg(locked.error().message());
        return std::nullopt;
    }
    return locked.value().variant().toBool();
}
