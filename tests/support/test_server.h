#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace testsupport {

// The byte at `offset` of every /download body.
char download_byte(std::size_t offset);

struct RecordedRequest
{
    std::string path;
    std::string target;  // the path with its query, as asked for
    std::multimap<std::string, std::string> headers;
};

// An HTTP server on 127.0.0.1 with an ephemeral port, serving fixture pages
// from its own thread and recording every request it received.
//
// Built-in routes:
//   /title/<text>       a page whose title is <text>
//   /slow/<ms>/<text>   the same page, answered after <ms> milliseconds
//   /loop               a redirect to itself, for ever
//   /icon.png           a 16x16 PNG
//   /with-icon          a page titled "With Icon" whose icon is /icon.png
//   /blank-link         a page whose link #open (target=_blank) leads to /title/Opened
//   /cookie/set/<n>/<v> a page that sets the cookie n=v
//   /cookie/show        a page whose title is the Cookie header received, or "no cookies"
//   /basic-auth         behind HTTP Basic authentication (realm "Tarnel Test"):
//                       for the user basic_auth_user with basic_auth_password
//                       a page titled "Signed In", else 401 with a page titled
//                       "Sign-in needed"
//   http://<any host>/proxied
//                       asked of this server as a proxy: for the user
//                       basic_auth_user with basic_auth_password (realm "Tarnel
//                       Proxy") a page titled "Through the Proxy", else 407
//   /download?name=&size=&delay_ms=&chunked
//                       an attachment of `size` bytes (download_byte at each offset)
//                       suggested as `name`, sent in 64 KiB chunks `delay_ms` apart;
//                       with `chunked`, without announcing its length
// Anything else is served from the pages added with add_page (to GET and
// POST alike), or 404.
//
// A secure server answers HTTPS for secure_host (mapped to 127.0.0.1) with a
// certificate that no browser trusts: one it signed itself, and for
// Certificate::Expired one that also ran out yesterday.
enum class Certificate { SelfSigned, Expired };

inline const QString basic_auth_user = QStringLiteral("tarnel");
inline const QString basic_auth_password = QStringLiteral("open sesame");
inline const QString secure_host = QStringLiteral("secure.tarnel.test");

class TestServer
{
public:
    TestServer();
    explicit TestServer(Certificate certificate);
    ~TestServer();

    QUrl url(const QString &path) const;
    // The address of the page whose title is `title`.
    QUrl titled(const QString &title) const;
    int port() const;

    void add_page(const std::string &path, const QByteArray &body,
                  const std::string &content_type = "text/html; charset=utf-8");

    std::vector<RecordedRequest> requests() const;
    int request_count(const std::string &path) const;

private:
    explicit TestServer(std::unique_ptr<httplib::Server> server, const QString &origin);

    std::unique_ptr<httplib::Server> server;
    QString origin;
    std::thread thread;
    int bound_port = -1;

    mutable std::mutex mutex;
    std::vector<RecordedRequest> received;
    std::map<std::string, std::pair<std::string, std::string>> pages;
};

}  // namespace testsupport
