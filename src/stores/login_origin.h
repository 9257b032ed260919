#pragma once

#include <QString>

class QUrl;

// The site a login belongs to: "scheme://host[:port]" of an http or https
// address, the port only when it is not the scheme's own. Empty for any
// other address.
QString login_origin(const QUrl &address);

// A login's site as the user knows it: its host, with the port when the
// site has one of its own ("127.0.0.1:8080").
QString login_site_name(const QString &origin);
