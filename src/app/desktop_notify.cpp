/*
 * Talks to the desktop's notification service over the session bus: showing a notice, closing it
 * and hearing what became of it. Calls are sent without waiting, so a slow service does not hold
 * up the caller.
 */
#include "app/desktop_notify.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

}  // namespace

QDBusPendingCall send_desktop_notice(const DesktopNotice &notice)
{
    // A copy, as the notice is const; the entry added next replaces any "desktop-entry" the caller
    // gave.
    QVariantMap hints = notice.hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("tarnel-browser"));
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // Order and types must match the service's Notify method, hence the empty icon name. The final
    // -1 leaves it to the desktop how long the notice shows.
    call << QStringLiteral("Tarnel Browser") << notice.replaces << QString() << notice.summary << notice.body
         << notice.actions << hints << int(-1);
    return QDBusConnection::sessionBus().asyncCall(call);
}

void close_desktop_notice(uint id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("CloseNotification"));
    call << id;
    QDBusConnection::sessionBus().asyncCall(call);
}

void hear_desktop_notices(QObject *receiver, const char *action_slot, const char *closed_slot)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), receiver, action_slot);
    bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), receiver, closed_slot);
}
