/*
 * Carries web notifications to the desktop and brings clicks and closing back to the page.
 * present() sends a notice over D-Bus and waits for the reply without blocking: an id leads to
 * shown_as(), an error to show_in_tray(). The map `shown` owns the notifications the service has
 * accepted, keyed by the service's id, and the service's signals are matched to pages through it.
 * The tray keeps only the latest notification, in `in_tray`.
 */
#include "page_requests/desktop_notifications.h"

#include "app/desktop_notify.h"
#include "app/theme_icon.h"
#include "page_requests/permission_texts.h"
#include "page_requests/requests_log.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QImage>
#include <QSystemTrayIcon>
#include <QWebEngineNotification>
#include <QWebEngineProfile>

namespace {

// The action key that notification services report when the notification itself is clicked. It is
// sent with each notice and compared again in action_invoked().
const QString default_action = QStringLiteral("default");

// The "image-data" hint: raw RGBA rows, as the notification service takes them.
struct NotificationImage
{
    int width = 0;
    int height = 0;
    // Bytes from the start of one row to the next, as the image itself reports them.
    int row_bytes = 0;
    bool alpha = true;
    int bits = 8;
    int channels = 4;
    QByteArray data;
};

// The order and types of the fields are the wire format (iiibiiay) that the service expects for
// this hint, so they must not be rearranged.
QDBusArgument &operator<<(QDBusArgument &argument, const NotificationImage &image)
{
    argument.beginStructure();
    argument << image.width << image.height << image.row_bytes << image.alpha << image.bits << image.channels
             << image.data;
    argument.endStructure();
    return argument;
}

// Reads the fields in the order in which they are written above. Registering the type with D-Bus
// needs both operators.
const QDBusArgument &operator>>(const QDBusArgument &argument, NotificationImage &image)
{
    argument.beginStructure();
    argument >> image.width >> image.height >> image.row_bytes >> image.alpha >> image.bits >> image.channels
        >> image.data;
    argument.endStructure();
    return argument;
}

}  // namespace

// The macro has to stand at global scope, which is why the unnamed namespace is closed before it
// and opened again after it. QVariant::fromValue() in present() relies on it.
Q_DECLARE_METATYPE(NotificationImage)

namespace {

NotificationImage image_of(const QImage &icon)
{
    // The conversion makes the struct's defaults true: alpha present, 8 bits per channel, 4
    // channels. A 16 by 16 icon then has rows of 64 bytes and 1024 bytes of data.
    const QImage rgba = icon.convertToFormat(QImage::Format_RGBA8888);
    NotificationImage image;
    image.width = rgba.width();
    image.height = rgba.height();
    image.row_bytes = rgba.bytesPerLine();
    // This constructor copies the bytes, so the result stays valid after `rgba` is gone.
    image.data = QByteArray(reinterpret_cast<const char *>(rgba.constBits()), int(rgba.sizeInBytes()));
    return image;
}

// The site is named in each body, on its own line below the message, or alone when the message is
// empty.
QString body_of(const QWebEngineNotification &notification)
{
    const QString site = site_name(permission_origin(notification.origin()));
    return notification.message().isEmpty() ? site : notification.message() + QLatin1Char('\n') + site;
}

}  // namespace

DesktopNotifications &DesktopNotifications::instance()
{
    // Created on first use and not deleted, so no destructor runs during the program's shutdown.
    static DesktopNotifications *notifications = new DesktopNotifications;
    return *notifications;
}

DesktopNotifications::DesktopNotifications()
{
    // The type must be known to D-Bus before the first notice with an icon is sent.
    qDBusRegisterMetaType<NotificationImage>();
    hear_desktop_notices(this, SLOT(action_invoked(uint, QString)), SLOT(closed_by_desktop(uint, uint)));
}

void DesktopNotifications::present_for(QWebEngineProfile *profile)
{
    profile->setNotificationPresenter(
        [this](std::unique_ptr<QWebEngineNotification> notification) { present(std::move(notification)); });
}

void DesktopNotifications::set_opener(std::function<void(const QString &)> open)
{
    opener = std::move(open);
}

void DesktopNotifications::present(std::unique_ptr<QWebEngineNotification> notification)
{
    // The first field is the id of a shown notice to replace, or 0 for a new one. The action list
    // holds pairs of key and label.
    DesktopNotice notice{id_replaced_by(*notification), notification->title(), body_of(*notification),
                         QStringList{default_action, tr("Open")}, {}};
    if (!notification->icon().isNull())
        notice.hints.insert(QStringLiteral("image-data"), QVariant::fromValue(image_of(notification->icon())));
    auto *watcher = new QDBusPendingCallWatcher(send_desktop_notice(notice), this);
    // Qt's connect() needs a functor it can copy, which a captured unique_ptr would prevent. The
    // raw pointer carries ownership until the callback wraps it again, before either way out.
    auto *waiting = notification.release();
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, waiting](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        std::unique_ptr<QWebEngineNotification> notification(waiting);
        const QDBusPendingReply<uint> reply = *call;
        if (reply.isError()) {
            qCInfo(lcRequests) << "no desktop notification service:" << reply.error().message();
            show_in_tray(std::move(notification));
            return;
        }
        shown_as(reply.value(), std::move(notification));
    });
}

void DesktopNotifications::shown_as(uint id, std::unique_ptr<QWebEngineNotification> notification)
{
    // The plain pointer stays usable after ownership has moved into the map.
    QWebEngineNotification *shown_one = notification.get();
    connect(shown_one, &QWebEngineNotification::closed, this, [this, shown_one] { close_on_desktop(shown_one); });
    // When the service reuses the id of a replaced notice, this assignment destroys the older
    // notification object.
    shown[id] = std::move(notification);
    shown_one->show();
}

// The page has closed it: it leaves the desktop too.
void DesktopNotifications::close_on_desktop(const QWebEngineNotification *notification)
{
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        if (it->second.get() == notification) {
            close_desktop_notice(it->first);
            // The call comes from this object's own closed signal, so it must not be deleted on
            // the spot; deleteLater() waits until control is back in the event loop.
            it->second.release()->deleteLater();
            shown.erase(it);
            return;
        }
    }
}

uint DesktopNotifications::id_replaced_by(const QWebEngineNotification &notification) const
{
    // Only a notification with a tag can replace another. If one tagged "mail" matches the one
    // shown under id 7, the new notice is sent with 7 and takes its place.
    for (const auto &[id, other] : shown) {
        if (!notification.tag().isEmpty() && other->matches(&notification))
            return id;
    }
    return 0;
}

void DesktopNotifications::show_in_tray(std::unique_ptr<QWebEngineNotification> notification)
{
    // Without a tray the notification is logged and destroyed on return.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        qCWarning(lcRequests) << "a notification of" << notification->origin().toString()
                              << "cannot be shown: the desktop has neither a notification service nor a tray";
        return;
    }
    if (!tray) {
        tray = new QSystemTrayIcon(browser_icon(), this);
        // Connected once, when the icon is made. The handler looks up `in_tray` at the time of the
        // click, so it acts on the latest message.
        connect(tray, &QSystemTrayIcon::messageClicked, this, [this] {
            if (in_tray)
                clicked(*in_tray);
        });
    }
    tray->show();
    tray->showMessage(notification->title(), body_of(*notification), browser_icon());
    // Taking the new one over destroys the previous tray notification.
    in_tray = std::move(notification);
    in_tray->show();
}

void DesktopNotifications::action_invoked(uint id, const QString &action)
{
    // Ids not found in `shown` are ignored, as the service's signals may concern notices of other
    // programs.
    const auto found = shown.find(id);
    if (found != shown.end() && action == default_action)
        clicked(*found->second);
}

void DesktopNotifications::clicked(QWebEngineNotification &notification)
{
    notification.click();
    if (opener)
        opener(permission_origin(notification.origin()));
}

void DesktopNotifications::closed_by_desktop(uint id, uint)
{
    const auto found = shown.find(id);
    if (found == shown.end())
        return;
    std::unique_ptr<QWebEngineNotification> notification = std::move(found->second);
    // The entry leaves the map before close() runs. Should closing raise the closed signal,
    // close_on_desktop() finds nothing and does not ask the service to close the notice again.
    shown.erase(found);
    notification->close();
}
