#pragma once

#include <QString>

#include <memory>

namespace httplib {
class Server;
}

namespace testsupport {

// An HTTPS server for `host` whose certificate signed itself (no browser
// trusts it); with `expired`, it also ran out yesterday.
std::unique_ptr<httplib::Server> untrusted_https_server(const QString &host, bool expired);

}  // namespace testsupport
