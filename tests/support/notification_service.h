#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace testsupport {

struct ReceivedNotification
{
    uint id = 0;
    QString app_name;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    bool closed = false;
};

// The desktop's notification service (org.freedesktop.Notifications) on the
// test's own session bus, on a connection of its own, as a desktop would
// offer it. It records what it was asked to show and can act as the user.
class NotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    NotificationService();
    ~NotificationService() override;

    bool registered() const { return is_registered; }
    const std::vector<ReceivedNotification> &received() const { return notifications; }
    // The user clicks the notification `id`.
    void click(uint id);
    // The user closes the notification `id`.
    void dismiss(uint id);

public slots:
    uint Notify(const QString &app_name, uint replaces_id, const QString &app_icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString &vendor, QString &version, QString &spec_version);

private:
    QDBusConnection connection;
    bool is_registered = false;
    std::vector<ReceivedNotification> notifications;
    uint last_id = 0;
};

}  // namespace testsupport
