/*
 * Takes the notification service's name on the session bus and answers its calls. Each Notify call
 * is added to a list that tests read; click and dismiss only send signals and leave that list as
 * it is. The slots' names and argument types are the D-Bus interface, so changing them changes
 * what callers can reach.
 */
#include "support/notification_service.h"

#include <QDBusMessage>

namespace testsupport {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

}  // namespace

NotificationService::NotificationService()
    : connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("test-notifications")))
{
    // Stops at the first step that fails, such as the name being taken. Only slots are exported,
    // which keeps click and dismiss off the bus.
    is_registered = connection.isConnected() && connection.registerService(service)
        && connection.registerObject(path, this, QDBusConnection::ExportAllSlots);
}

NotificationService::~NotificationService()
{
    connection.unregisterObject(path);
    connection.unregisterService(service);
    QDBusConnection::disconnectFromBus(QStringLiteral("test-notifications"));
}

uint NotificationService::Notify(const QString &app_name, uint replaces_id, const QString &, const QString &summary,
                                 const QString &body, const QStringList &actions, const QVariantMap &hints, int)
{
    // Ids start at 1 because 0 asks for a new notification. A replacement is added as a further
    // entry: calls with 0 and then 1 leave two entries with id 1.
    const uint id = replaces_id ? replaces_id : ++last_id;
    notifications.push_back({id, app_name, summary, body, actions, hints, false});
    return id;
}

void NotificationService::CloseNotification(uint id)
{
    // There is no early exit, since replacements share an id.
    for (ReceivedNotification &notification : notifications) {
        if (notification.id == id)
            notification.closed = true;
    }
}

QStringList NotificationService::GetCapabilities()
{
    return {QStringLiteral("actions"), QStringLiteral("body")};
}

// Qt D-Bus sends the reference parameters back as further results, after the returned name.
QString NotificationService::GetServerInformation(QString &vendor, QString &version, QString &spec_version)
{
    vendor = QStringLiteral("Tarnel Tests");
    version = QStringLiteral("1");
    spec_version = QStringLiteral("1.2");
    return QStringLiteral("test-notifications");
}

void NotificationService::click(uint id)
{
    // The interface has the same name as the service, so one constant serves for both.
    QDBusMessage signal = QDBusMessage::createSignal(path, service, QStringLiteral("ActionInvoked"));
    signal << id << QStringLiteral("default");
    connection.send(signal);
}

void NotificationService::dismiss(uint id)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, service, QStringLiteral("NotificationClosed"));
    // The cast matters: a plain 2 would be sent as a signed integer and change the signal's
    // signature.
    signal << id << uint(2);  // dismissed by the user
    connection.send(signal);
}

}  // namespace testsupport
