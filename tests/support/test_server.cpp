/*
 * Runs a local HTTP or HTTPS server on its own thread, with fixed routes for titles, delays,
 * redirects, cookies, sign-in and downloads, plus pages that a test adds. The constructor
 * registers the routes, binds a free port and only then starts the thread, so url() is valid as
 * soon as the object exists. Handlers run on the server's threads while the test calls the
 * methods, so the added pages and the recorded requests share one mutex. The destructor stops the
 * server and joins the thread.
 */
#include "support/test_server.h"

#include "support/certificates.h"

#include <httplib.h>

#include <QBuffer>
#include <QImage>

#include <chrono>

namespace testsupport {

namespace {

// The title may come from the request or a cookie, so it is escaped: "a<b" shows as text instead
// of opening a tag.
std::string titled_page(const std::string &title)
{
    const QString escaped = QString::fromStdString(title).toHtmlEscaped();
    return QStringLiteral("<html><head><title>%1</title></head><body><p>%1</p></body></html>")
        .arg(escaped)
        .toStdString();
}

std::string png_icon()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

constexpr const char *html = "text/html; charset=utf-8";

}  // namespace

// The content follows from the offset alone, so a receiver can check any part of a download, even
// one that starts in the middle. Offsets 0, 1 and 8 give the byte values 7, 38 and 255, and 9
// wraps round to 30.
char download_byte(std::size_t offset)
{
    return char((offset * 31 + 7) & 0xff);
}

TestServer::TestServer()
    : TestServer(std::make_unique<httplib::Server>(), QStringLiteral("http://127.0.0.1"))
{
}

TestServer::TestServer(Certificate certificate)
    : TestServer(untrusted_https_server(secure_host, certificate == Certificate::Expired),
                 QStringLiteral("https://") + secure_host)
{
}

// Both public constructors end here. The origin has no port yet, because the port is known only
// after binding; url() adds it.
TestServer::TestServer(std::unique_ptr<httplib::Server> own_server, const QString &own_origin)
    : server(std::move(own_server)),
      origin(own_origin)
{
    const std::string icon = png_icon();
    // Records the requests for requests() and request_count(). The path comes without the query,
    // while the target keeps it.
    server->set_logger([this](const httplib::Request &request, const httplib::Response &) {
        std::lock_guard<std::mutex> lock(mutex);
        received.push_back({request.path, request.target, {request.headers.begin(), request.headers.end()}});
    });
    server->Get(R"(/title/(.*))", [](const httplib::Request &request, httplib::Response &response) {
        response.set_content(titled_page(request.matches[1]), html);
    });
    // "/slow/300/Late" answers after 300 ms with the title "Late". Only the thread that handles
    // this request sleeps.
    server->Get(R"(/slow/(\d+)/(.*))", [](const httplib::Request &request, httplib::Response &response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(request.matches[1])));
        response.set_content(titled_page(request.matches[2]), html);
    });
    // Redirects to itself without end, so a client has to give up by its own limit.
    server->Get("/loop", [](const httplib::Request &, httplib::Response &response) {
        response.set_redirect("/loop");
    });
    server->Get("/icon.png", [icon](const httplib::Request &, httplib::Response &response) {
        response.set_content(icon, "image/png");
    });
    server->Get("/with-icon", [](const httplib::Request &, httplib::Response &response) {
        response.set_content("<html><head><title>With Icon</title>"
                             "<link rel=\"icon\" href=\"/icon.png\"></head><body>icon</body></html>",
                             html);
    });
    server->Get("/blank-link", [](const httplib::Request &, httplib::Response &response) {
        response.set_content("<html><head><title>Links</title></head><body>"
                             "<a id=\"open\" href=\"/title/Opened\" target=\"_blank\">open</a>"
                             "</body></html>",
                             html);
    });
    server->Get(R"(/cookie/set/(\w+)/(\w+))", [](const httplib::Request &request, httplib::Response &response) {
        // The pattern admits word characters only, so neither part can hold a semicolon or a space
        // that would break the header.
        response.set_header("Set-Cookie", request.matches[1].str() + "=" + request.matches[2].str() + "; Path=/");
        response.set_content(titled_page("Cookie set"), html);
    });
    server->Get("/cookie/show", [](const httplib::Request &request, httplib::Response &response) {
        const std::string cookies = request.get_header_value("Cookie");
        response.set_content(titled_page(cookies.empty() ? "no cookies" : cookies), html);
    });
    // Makes a handler that shows `page` when the `asked` header holds the test's credentials and
    // otherwise answers with the given status and challenge. The site and the proxy route differ
    // just in these arguments. The handler outlives this call, so it captures by value, which
    // copies `page` too.
    const auto behind_basic_auth = [](const char *asked, int refused_status, const char *challenge,
                                      const char *realm, const std::string &page) {
        return [=](const httplib::Request &request, httplib::Response &response) {
            const QByteArray expected =
                "Basic " + (basic_auth_user + QLatin1Char(':') + basic_auth_password).toUtf8().toBase64();
            if (request.get_header_value(asked) == expected.toStdString()) {
                response.set_content(titled_page(page), html);
                return;
            }
            response.status = refused_status;
            response.set_header(challenge, std::string("Basic realm=\"") + realm + "\"");
            response.set_content(titled_page("Sign-in needed"), html);
        };
    };
    server->Get("/basic-auth", behind_basic_auth("Authorization", 401, "WWW-Authenticate", "Tarnel Test", "Signed In"));
    // A client that uses this server as its proxy sends the whole address in the request line, so
    // the pattern starts with the scheme and takes any host.
    server->Get(R"(http://[^/]+/proxied)", behind_basic_auth("Proxy-Authorization", 407, "Proxy-Authenticate",
                                                              "Tarnel Proxy", "Through the Proxy"));
    server->Get("/download", [](const httplib::Request &request, httplib::Response &response) {
        const std::string name = request.get_param_value("name");
        // The size is 1000 bytes unless the query gives another. Text that is not a number makes
        // the conversion throw.
        const std::size_t size = std::stoul(request.has_param("size") ? request.get_param_value("size") : "1000");
        const int delay_ms = request.has_param("delay_ms") ? std::stoi(request.get_param_value("delay_ms")) : 0;
        if (!name.empty())
            response.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
        else
            response.set_header("Content-Disposition", "attachment");
        const bool chunked = request.has_param("chunked");
        // Sends one block per call and is called again with the next offset until the content
        // ends. The delay applies to each block, not to the whole download.
        const auto send = [delay_ms, size, chunked](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
            if (delay_ms > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
            // A block ends at the length asked for, the end of the content or 64 KiB, whichever is
            // least: 150000 bytes go out as 65536, 65536 and 18928.
            std::string chunk(std::min<std::size_t>({length, size - offset, 64 * 1024}), '\0');
            for (std::size_t i = 0; i < chunk.size(); ++i)
                chunk[i] = download_byte(offset + i);
            // The write fails when the receiver has gone, and false ends the transfer.
            if (!sink.write(chunk.data(), chunk.size()))
                return false;
            // Without an announced length the server cannot tell where the content ends, so the
            // last block has to say so.
            if (chunked && offset + chunk.size() >= size)
                sink.done();
            return true;
        };
        if (chunked) {
            // No length announced: the receiver learns no total.
            response.set_chunked_content_provider("application/octet-stream",
                [send](std::size_t offset, httplib::DataSink &sink) { return send(offset, 64 * 1024, sink); });
        } else {
            // The size goes out as the content length, so the receiver can show progress.
            response.set_content_provider(size, "application/octet-stream",
                [send](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                    return send(offset, length, sink);
                });
        }
    });
    // Looks the page up at request time, so a test can add pages while the server runs. An unknown
    // path gives 404.
    const auto added_page = [this](const httplib::Request &request, httplib::Response &response) {
        std::lock_guard<std::mutex> lock(mutex);
        const auto page = pages.find(request.path);
        if (page == pages.end()) {
            response.status = 404;
            return;
        }
        response.set_content(page->second.first, page->second.second.c_str());
    };
    // Routes are tried in the order they were added, so this catch-all must stay after the fixed
    // GET routes or it would hide them.
    server->Get(R"(/.*)", added_page);
    server->Post(R"(/.*)", added_page);  // a form sent to an added page

    // The system picks a free port, so several servers can run at once.
    bound_port = server->bind_to_any_port("127.0.0.1");
    if (bound_port < 0)
        qFatal("the test server cannot bind to 127.0.0.1");
    // The socket already listens, so connections made before the accept loop
    // runs simply wait in the backlog.
    thread = std::thread([this] { server->listen_after_bind(); });
}

TestServer::~TestServer()
{
    // Stopping makes listen_after_bind() return, which lets the join finish. Destroying a thread
    // that was not joined would end the process.
    server->stop();
    thread.join();
}

QUrl TestServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("%1:%2%3").arg(origin).arg(bound_port).arg(path));
}

QUrl TestServer::titled(const QString &title) const
{
    return url(QStringLiteral("/title/") + title);
}

int TestServer::port() const
{
    return bound_port;
}

void TestServer::add_page(const std::string &path, const QByteArray &body,
                          const std::string &content_type)
{
    std::lock_guard<std::mutex> lock(mutex);
    // A later page for the same path replaces the earlier one. For GET, a fixed route with that
    // path still wins.
    pages[path] = {body.toStdString(), content_type};
}

std::vector<RecordedRequest> TestServer::requests() const
{
    std::lock_guard<std::mutex> lock(mutex);
    // Gives a copy made under the lock, so the caller can walk it while new requests arrive.
    return received;
}

int TestServer::request_count(const std::string &path) const
{
    std::lock_guard<std::mutex> lock(mutex);
    int count = 0;
    // Compares paths without the query, so "/download?size=5" counts for "/download".
    for (const RecordedRequest &request : received)
        count += request.path == path ? 1 : 0;
    return count;
}

}  // namespace testsupport
