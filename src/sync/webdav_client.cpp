/*
 * Sends WebDAV requests one by one and waits for each answer in a local event loop. The public
 * calls build a request with request_for, which adds the authorization and the timeout, and pass
 * it through send, which fills a Reply. The body of a list answer is meant for read_listing, whose
 * names can be handed back to get and remove. An answer that is not ok can be put into words by
 * describe_reply.
 */
#include "sync/webdav_client.h"

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QXmlStreamReader>

namespace {

// Names are appended straight to the path, so it must end in a slash: without one, "/dav/sync" and
// "a" would make "/dav/synca".
QUrl as_folder(QUrl url)
{
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        url.setPath(path + QLatin1Char('/'));
    return url;
}

// Asks for the properties read_listing looks at: the type, to tell folders from files, the etag
// and the size.
const QByteArray listing_query = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                 "<d:propfind xmlns:d=\"DAV:\"><d:prop>"
                                 "<d:resourcetype/><d:getetag/><d:getcontentlength/>"
                                 "</d:prop></d:propfind>";

}  // namespace

WebDavClient::WebDavClient(QUrl folder, QString user, QString password, std::chrono::milliseconds patience)
    : folder(as_folder(std::move(folder)))
    , authorization("Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64())
    , patience(patience)
    , network(std::make_unique<QNetworkAccessManager>())
{
    // The password goes with every request: never to another server.
    network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

WebDavClient::~WebDavClient() = default;

// The name is plain text, as QUrl does the percent-encoding. An empty name addresses the folder
// itself.
QNetworkRequest WebDavClient::request_for(const QString &name) const
{
    QUrl url = folder;
    url.setPath(folder.path() + name);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", authorization);
    request.setTransferTimeout(int(patience.count()));
    return request;
}

WebDavClient::Reply WebDavClient::send(const QByteArray &verb, const QNetworkRequest &request, const QByteArray &body)
{
    ++requests;
    // The network manager reads the body while the transfer runs, so the buffer has to live until
    // the loop below has ended.
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QNetworkReply *reply = network->sendCustomRequest(request, verb, &buffer);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The browser quitting does not wait for a slow server.
    QTimer quitting;
    // An interruption request is just a flag and wakes no event loop, so it is polled ten times a
    // second. The abort makes the reply finish, which ends the loop.
    QObject::connect(&quitting, &QTimer::timeout, reply, [reply] {
        if (QThread::currentThread()->isInterruptionRequested())
            reply->abort();
    });
    quitting.start(100);
    loop.exec();
    Reply answer;
    // Without an HTTP status the attribute is invalid and converts to 0, which is how a Reply
    // tells that no answer came.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (answer.status == 0)
        answer.network_error = reply->error() == QNetworkReply::OperationCanceledError
                                   ? QObject::tr("no answer within %1 s").arg(patience.count() / 1000.0)
                                   : reply->errorString();
    // An aborted reply may be closed already, and a closed device cannot be read.
    if (reply->isOpen())
        answer.body = reply->readAll();
    answer.etag = reply->rawHeader("ETag");
    reply->deleteLater();
    return answer;
}

WebDavClient::Reply WebDavClient::list()
{
    QNetworkRequest request = request_for(QString());
    // Depth 1 lists the folder and what lies directly in it, not the contents of sub-folders.
    request.setRawHeader("Depth", "1");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/xml; charset=utf-8"));
    return send("PROPFIND", request, listing_query);
}

// MKCOL creates one level: the parent folder must exist already.
WebDavClient::Reply WebDavClient::make_folder()
{
    return send("MKCOL", request_for(QString()));
}

WebDavClient::Reply WebDavClient::get(const QString &name)
{
    return send("GET", request_for(name));
}

WebDavClient::Reply WebDavClient::create(const QString &name, const QByteArray &data)
{
    QNetworkRequest request = request_for(name);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    // A server that honours this answers 412 when the name is taken, which ok() counts as a
    // failure.
    request.setRawHeader("If-None-Match", "*");
    return send("PUT", request, data);
}

WebDavClient::Reply WebDavClient::remove(const QString &name)
{
    return send("DELETE", request_for(name));
}

// Elements are matched by local name, so the namespace prefix a server picks does not matter.
// Broken XML ends the loop, and the entries completed before that point are returned.
std::vector<WebDavClient::Entry> read_listing(const QByteArray &xml)
{
    std::vector<WebDavClient::Entry> entries;
    QXmlStreamReader reader(xml);
    WebDavClient::Entry entry;
    bool collection = false;
    while (!reader.atEnd()) {
        reader.readNext();
        const auto name = reader.name();  // a view into the reader: read before its text
        if (reader.isStartElement()) {
            if (name == QLatin1String("response")) {
                entry = {};
                collection = false;
            } else if (name == QLatin1String("href")) {
                // "/dav/sync/a%20b" gives "a b". A path that ends in a slash gives an empty name,
                // and the entry is dropped at the end of its response.
                const QString path = QUrl::fromPercentEncoding(reader.readElementText().toUtf8());
                entry.name = path.section(QLatin1Char('/'), -1);
            } else if (name == QLatin1String("collection")) {
                collection = true;
            } else if (name == QLatin1String("getetag")) {
                entry.etag = reader.readElementText().toUtf8();
            } else if (name == QLatin1String("getcontentlength")) {
                entry.size = reader.readElementText().toLongLong();
            }
        } else if (reader.isEndElement() && name == QLatin1String("response")) {
            if (!collection && !entry.name.isEmpty())
                entries.push_back(entry);
        }
    }
    return entries;
}

// Meant for answers that are not ok; the text in what is used just for a status without a message
// of its own.
QString describe_reply(const WebDavClient::Reply &reply, const QString &what)
{
    switch (reply.status) {
    case 0:
        return QObject::tr("Could not reach the server: %1").arg(reply.network_error);
    case 401:
    case 403:
        return QObject::tr("The server refused the user name or password (%1)").arg(reply.status);
    case 507:
        return QObject::tr("The server is out of space (507)");
    default:
        return QObject::tr("The server answered %1 to %2").arg(reply.status).arg(what);
    }
}
