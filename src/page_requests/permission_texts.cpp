/*
 * Turns permission names into the words the user reads, and addresses into the origins decisions
 * are filed under. One table ties each fixed name to a feature number, a verb and a title; names
 * with the protocol prefix are put together and taken apart in code instead. A name found in
 * neither way still gets a text made from the name itself, so a feature the table lacks can be
 * asked about and listed.
 */
#include "page_requests/permission_texts.h"

#include <QUrl>

namespace {

const QString protocol_prefix = QStringLiteral("protocol-");

struct Wording
{
    // Also part of the key a decision is stored under, so changing it cuts off the decisions
    // already kept.
    const char *permission;
    QWebEnginePage::Feature feature;
    // Completes the question after "wants to".
    const char *verb;
    const char *title;
};

// Screen sharing shares the whole screen: the engine offers no choice of
// window, so the question says so.
const Wording wordings[] = {
    {"location", QWebEnginePage::Geolocation, "know your location", "Location"},
    {"notifications", QWebEnginePage::Notifications, "show notifications", "Notifications"},
    {"camera", QWebEnginePage::MediaVideoCapture, "use your camera", "Camera"},
    {"microphone", QWebEnginePage::MediaAudioCapture, "use your microphone", "Microphone"},
    {"camera-microphone", QWebEnginePage::MediaAudioVideoCapture, "use your camera and microphone",
     "Camera and microphone"},
    {"pointer-lock", QWebEnginePage::MouseLock, "hide and lock your mouse pointer", "Mouse pointer"},
    {"screen", QWebEnginePage::DesktopVideoCapture, "share your whole screen", "Screen sharing"},
    {"screen-audio", QWebEnginePage::DesktopAudioVideoCapture, "share your whole screen and its sound",
     "Screen and sound sharing"},
    // Not an engine feature: the browser's own script asks for the clipboard.
    {"clipboard-read", QWebEnginePage::Feature(-1), "read your clipboard", "Clipboard"},
    // Nor this: the engine blocks pop-ups unasked, and the browser remembers exceptions.
    {"popups", QWebEnginePage::Feature(-2), "open pop-up windows", "Pop-ups"},
};

// Null when the table lacks the name; callers then try the protocol prefix.
const Wording *wording_of(const QString &permission)
{
    for (const Wording &wording : wordings) {
        if (permission == QLatin1String(wording.permission))
            return &wording;
    }
    return nullptr;
}

}  // namespace

QString permission_for_feature(QWebEnginePage::Feature feature)
{
    for (const Wording &wording : wordings) {
        if (wording.feature == feature)
            return QString::fromLatin1(wording.permission);
    }
    // An unlisted feature still gets a name of its own: value 42 becomes "feature-42".
    return QStringLiteral("feature-%1").arg(int(feature));
}

QString clipboard_read_permission()
{
    return QStringLiteral("clipboard-read");
}

QString popups_permission()
{
    return QStringLiteral("popups");
}

// Lower case makes "MAILTO" and "mailto" share one decision, "protocol-mailto".
QString protocol_permission(const QString &scheme)
{
    return protocol_prefix + scheme.toLower();
}

bool is_screen_sharing(const QString &permission)
{
    return permission == QLatin1String("screen") || permission == QLatin1String("screen-audio");
}

bool is_capture(const QString &permission)
{
    return is_screen_sharing(permission) || permission == QLatin1String("camera")
           || permission == QLatin1String("microphone") || permission == QLatin1String("camera-microphone");
}

QString permission_origin(const QUrl &address)
{
    return address.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString();
}

QString site_name(const QString &origin)
{
    const QUrl url(origin);
    // Without a host there is nothing shorter to show, so the origin stands as it is.
    if (url.host().isEmpty())
        return origin;
    // QUrl gives -1 when the address names no port.
    return url.port() < 0 ? url.host() : QStringLiteral("%1:%2").arg(url.host()).arg(url.port());
}

QString permission_question(const QString &origin, const QString &permission)
{
    QString verb;
    if (const Wording *wording = wording_of(permission))
        verb = QString::fromLatin1(wording->verb);
    else if (permission.startsWith(protocol_prefix))
        verb = QStringLiteral("open %1: links").arg(permission.mid(protocol_prefix.size()));
    else
        verb = QStringLiteral("use %1").arg(permission);
    // Both places are filled in one call, so a "%2" within the site's name would not be replaced.
    return QStringLiteral("%1 wants to %2").arg(site_name(origin), verb);
}

QString permission_title(const QString &permission)
{
    if (const Wording *wording = wording_of(permission))
        return QString::fromLatin1(wording->title);
    if (permission.startsWith(protocol_prefix))
        return QStringLiteral("%1: links").arg(permission.mid(protocol_prefix.size()));
    return permission;
}
