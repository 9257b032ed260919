#pragma once

#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>

// One notice for the desktop's notification service (freedesktop, on the
// session bus).
struct DesktopNotice
{
    uint replaces = 0;  // the id of a notice this one takes the place of
    QString summary;
    QString body;
    QStringList actions;  // pairs of key and label
    QVariantMap hints;
};

// Asks the service to show `notice`; the reply carries its id, or the error
// when the desktop has no such service.
QDBusPendingCall send_desktop_notice(const DesktopNotice &notice);
// Takes a shown notice off the desktop.
void close_desktop_notice(uint id);
// Connects the service's signals ActionInvoked(uint id, QString action) and
// NotificationClosed(uint id, uint reason) to the receiver's slots, which
// the bus finds by their names only.
void hear_desktop_notices(QObject *receiver, const char *action_slot, const char *closed_slot);
