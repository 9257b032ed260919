#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkRequest;

// A plain WebDAV folder, asked one request at a time: PROPFIND, GET, PUT
// of new files, MKCOL and DELETE, nothing else. Each call waits for
// its answer on the calling thread's event loop, so it belongs on a worker
// thread. Requests go through the application's proxy.
class WebDavClient
{
public:
    struct Reply
    {
        int status = 0;           // 0 when no answer came
        QString network_error;    // why no answer came
        QByteArray body;
        QByteArray etag;
        bool ok() const { return status >= 200 && status < 300; }
    };
    struct Entry
    {
        QString name;
        QByteArray etag;
        qint64 size = 0;
    };

    WebDavClient(QUrl folder, QString user, QString password, std::chrono::milliseconds patience);
    ~WebDavClient();

    Reply list();
    Reply make_folder();
    Reply get(const QString &name);
    // Files are only ever added: with If-None-Match, so that an existing
    // one is not replaced (where the server honours it).
    Reply create(const QString &name, const QByteArray &data);
    Reply remove(const QString &name);

    int requests_made() const { return requests; }
    QUrl folder_url() const { return folder; }

private:
    QNetworkRequest request_for(const QString &name) const;
    Reply send(const QByteArray &verb, const QNetworkRequest &request, const QByteArray &body = QByteArray());

    const QUrl folder;
    const QByteArray authorization;
    const std::chrono::milliseconds patience;
    std::unique_ptr<QNetworkAccessManager> network;
    int requests = 0;
};

// The files directly in the listed folder (sub-folders and the folder itself
// left out).
std::vector<WebDavClient::Entry> read_listing(const QByteArray &xml);

// What a failed answer means, for the user.
QString describe_reply(const WebDavClient::Reply &reply, const QString &what);
