#pragma once

#include <QString>
#include <QWebEnginePage>

class QUrl;

// The names under which decisions about a page's requests are kept, and how
// the browser words them.

// "location", "camera", ... for an engine feature.
QString permission_for_feature(QWebEnginePage::Feature feature);
// The permission to read the clipboard from a page's script.
QString clipboard_read_permission();
// The permission to open windows and tabs without the user's click.
QString popups_permission();
// The permission to open links of `scheme` with a site's handler.
QString protocol_permission(const QString &scheme);

// Screen sharing is asked every time, and only right after the user acted on
// the page: a decision about it is never remembered.
bool is_screen_sharing(const QString &permission);
// Camera, microphone or screen: what a page holds on to once allowed, and
// shows on its tab while it does.
bool is_capture(const QString &permission);

// The site a decision belongs to: scheme, host and port of `address`.
QString permission_origin(const QUrl &address);
// The site as a person reads it: the host, with its port when it has one.
QString site_name(const QString &origin);

// "127.0.0.1:8080 wants to use your camera"
QString permission_question(const QString &origin, const QString &permission);
// "Camera", "Location", ... for lists of decisions.
QString permission_title(const QString &permission);
