#include "app/single_instance.h"

#include "app/app_log.h"
#include "app/command_line.h"
#include "app/start_request.h"

#include <QDataStream>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

constexpr int connect_timeout_ms = 1000;
constexpr int write_timeout_ms = 3000;

}  // namespace

QString single_instance_socket()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("tarnel-browser.socket"));
}

bool SingleInstance::hand_over(const QStringList &arguments, const QString &working_folder)
{
    QLocalSocket socket;
    socket.connectToServer(single_instance_socket());
    if (!socket.waitForConnected(connect_timeout_ms))
        return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << working_folder << arguments;
    socket.write(message);
    if (!socket.waitForBytesWritten(write_timeout_ms))
        return false;
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen(QString *problem)
{
    const QString path = single_instance_socket();
    if (!server.listen(path)) {
        // A socket nobody answers on is what a crashed browser left behind.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(connect_timeout_ms)) {
            *problem = QStringLiteral("another browser is answering on %1").arg(path);
            return false;
        }
        QLocalServer::removeServer(path);
        if (!server.listen(path)) {
            *problem = server.errorString();
            return false;
        }
    }
    connect(&server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = server.nextPendingConnection()) {
            // The request is whole once the sender has hung up.
            if (socket->state() != QLocalSocket::ConnectedState) {
                read_request(socket);
                socket->deleteLater();
                continue;
            }
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
                read_request(socket);
                socket->deleteLater();
            });
        }
    });
    return true;
}

void SingleInstance::listen_for_later_starts()
{
    QString problem;
    if (!listen(&problem))
        qCWarning(lcApp) << "later starts open their own browser:" << problem;
}

void SingleInstance::read_request(QLocalSocket *socket)
{
    QDataStream in(socket->readAll());
    QString working_folder;
    QStringList arguments;
    in >> working_folder >> arguments;
    if (in.status() != QDataStream::Ok) {
        qCWarning(lcApp) << "a later start sent a request that could not be read";
        return;
    }
    const CommandLine command_line = parse_command_line(arguments, working_folder);
    if (command_line.request)
        open_in_running_browser(*command_line.request);
}
