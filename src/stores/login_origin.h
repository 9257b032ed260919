#pragma once

#include <QString>

class QUrl;

// The site a login belongs to: "scheme://host[:port]" of an http or https
// address, the port only when it is not the scheme's own. Empty for any
// other address.
QString login_origin(const QUrl &address);

// The host of a login's site, as the user knows it.
QString login_host(const QString &origin);
