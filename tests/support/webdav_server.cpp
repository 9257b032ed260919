/*
 * Runs rclone as a child process for the life of the object. The constructors choose the folder
 * and port, and start() launches the process and polls until the port takes connections. Failure
 * is only recorded in ready, so a test has to check started() before using the server.
 */
#include "support/webdav_server.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace testsupport {

namespace {

// Listening without a port makes the system pick an unused one; the probe gives it up on return so
// that rclone can bind it.
quint16 free_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

bool answers(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

}  // namespace

WebDavServer::WebDavServer()
    : served(dir.path())
    , port(free_port())
{
    start({});
}

// The other server owns the folder, so it has to outlive this one.
WebDavServer::WebDavServer(const WebDavServer &refusing_writes_to)
    : served(refusing_writes_to.folder())
    , port(free_port())
{
    start({QStringLiteral("--read-only")});
}

void WebDavServer::start(const QStringList &options)
{
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("rclone"),
                  QStringList{QStringLiteral("serve"), QStringLiteral("webdav"), served, QStringLiteral("--addr"),
                              QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--user"), user,
                              QStringLiteral("--pass"), password, QStringLiteral("--config"), QStringLiteral("/dev/null"),
                              // Tests change the served files behind its back.
                              QStringLiteral("--dir-cache-time"), QStringLiteral("0s")}
                      + options);
    if (!process.waitForStarted(10000))
        return;
    QElapsedTimer waited;
    waited.start();
    // A started process may not be listening yet. The loop ends early if rclone exits, so a
    // rejected option does not cost the full 20 seconds.
    while (!answers(port) && waited.elapsed() < 20000 && process.state() == QProcess::Running)
        QThread::msleep(50);
    ready = process.state() == QProcess::Running && answers(port);
}

WebDavServer::~WebDavServer()
{
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(2000);
}

QUrl WebDavServer::url(const QString &folder) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(folder));
}

}  // namespace testsupport
