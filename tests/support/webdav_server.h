#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace testsupport {

// A real WebDAV server for the test's life: `rclone serve webdav` on a free
// loopback port, serving a fresh folder to one user name and password; or
// serving another server's folder, refusing every change to it.
class WebDavServer
{
public:
    WebDavServer();
    explicit WebDavServer(const WebDavServer &refusing_writes_to);
    ~WebDavServer();

    bool started() const { return ready; }
    QUrl url(const QString &folder = QString()) const;
    QString folder() const { return served; }
    static inline const QString user = QStringLiteral("sync-user");
    static inline const QString password = QStringLiteral("sync-secret-1");

private:
    void start(const QStringList &options);

    QTemporaryDir dir;
    QString served;
    QProcess process;
    quint16 port = 0;
    bool ready = false;
};

}  // namespace testsupport
