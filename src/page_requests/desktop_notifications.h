#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QSystemTrayIcon;
#include <QWebEngineNotification>
class QWebEngineProfile;

// Shows the notifications of sites the user allowed as desktop notifications
// (the freedesktop notification service on the session bus), or as messages
// of a tray icon where there is no such service. Clicking one tells its page
// and brings a tab of its site forward; closing works both ways.
class DesktopNotifications : public QObject
{
    Q_OBJECT

public:
    static DesktopNotifications &instance();

    void present_for(QWebEngineProfile *profile);
    // What a click on a notification opens: a tab of the site `origin`.
    void set_opener(std::function<void(const QString &origin)> open);

private slots:
    // Signals of the notification service, which the bus connects by name.
    void action_invoked(uint id, const QString &action);
    void closed_by_desktop(uint id, uint reason);

private:
    DesktopNotifications();
    void present(std::unique_ptr<QWebEngineNotification> notification);
    void shown_as(uint id, std::unique_ptr<QWebEngineNotification> notification);
    void show_in_tray(std::unique_ptr<QWebEngineNotification> notification);
    void close_on_desktop(const QWebEngineNotification *notification);
    void clicked(QWebEngineNotification &notification);
    uint id_replaced_by(const QWebEngineNotification &notification) const;

    std::map<uint, std::unique_ptr<QWebEngineNotification>> shown;
    std::unique_ptr<QWebEngineNotification> in_tray;
    QSystemTrayIcon *tray = nullptr;
    std::function<void(const QString &)> opener;
};
