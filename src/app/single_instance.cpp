/*
 * Passes a later start's arguments to the running browser over a local socket. The sending side,
 * hand_over(), blocks with timeouts and needs no running event loop; the receiving side works from
 * signals. listen() replaces a socket nobody answers on, and read_request() waits for a complete
 * request, acts on it and then answers. The sender reads that answer as the word that its
 * addresses were opened, so it must come last, and both sides must agree on the order of the
 * fields.
 */
#include "app/single_instance.h"

#include "app/app_log.h"
#include "app/command_line.h"
#include "app/start_request.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

constexpr int connect_timeout_ms = 1000;
constexpr int write_timeout_ms = 3000;
// A browser that has not opened the addresses by then is frozen or dying.
constexpr int answer_timeout_ms = 5000;
const QByteArray opened_answer = QByteArrayLiteral("opened");

}  // namespace

QString single_instance_socket()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Sender and receiver both get the path from this function, so with the same environment they
    // meet in the fallback folder too.
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("tarnel-browser.socket"));
}

SingleInstance::HandOver SingleInstance::hand_over(const QStringList &arguments, const QString &working_folder,
                                                  QString *problem)
{
    QLocalSocket socket;
    socket.connectToServer(single_instance_socket());
    // This is the normal outcome of a first start, so it is returned as a result and not logged.
    if (!socket.waitForConnected(connect_timeout_ms)) {
        *problem = socket.errorString();
        return HandOver::NobodyListens;
    }
    QByteArray request;
    QDataStream fields(&request, QIODevice::WriteOnly);
    fields << working_folder << arguments;
    QByteArray message;
    // Streaming the byte array a second time puts its length in front, so a request of 100 bytes
    // is sent as 104. The receiver tells from that length whether the whole request has come.
    QDataStream block(&message, QIODevice::WriteOnly);
    block << request;
    socket.write(message);
    QByteArray answer;
    // One deadline covers the whole wait: if part of the answer comes after 2 seconds, the next
    // wait gets about 3000 ms and not another 5000.
    QDeadlineTimer deadline(answer_timeout_ms);
    // Waiting also sends what write() has queued, which matters because no event loop runs here to
    // do it.
    while (answer.size() < opened_answer.size() && socket.waitForReadyRead(int(deadline.remainingTime())))
        answer += socket.readAll();
    if (answer.startsWith(opened_answer))
        return HandOver::Opened;
    *problem = QStringLiteral("the running browser did not answer within %1 seconds").arg(answer_timeout_ms / 1000);
    return HandOver::NoAnswer;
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
        // Reached only when the probe got no connection; removing the socket of a live browser
        // would cut it off from later starts.
        QLocalServer::removeServer(path);
        if (!server.listen(path)) {
            *problem = server.errorString();
            return false;
        }
    }
    connect(&server, &QLocalServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied.
        while (QLocalSocket *socket = server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read_request(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // The request may have arrived before readyRead was connected, and its signal would
            // then be missed. If it is still incomplete, this call returns and a later readyRead
            // goes on.
            read_request(socket);
        }
    });
    return true;
}

void SingleInstance::listen_for_later_starts()
{
    QString problem;
    if (!listen(&problem))
        qCWarning(lcApp) << "later starts cannot hand their addresses to this browser:" << problem;
}

// The request comes as one length-prefixed block; it is read once whole.
void SingleInstance::read_request(QLocalSocket *socket)
{
    QDataStream in(socket);
    in.startTransaction();
    QByteArray request;
    in >> request;
    // On an incomplete block the transaction puts the bytes back, so the next call reads again
    // from the length onwards.
    if (!in.commitTransaction())
        return;
    QDataStream fields(request);
    QString working_folder;
    QStringList arguments;
    // The same order as in hand_over(): the folder first, then the arguments.
    fields >> working_folder >> arguments;
    if (fields.status() != QDataStream::Ok) {
        qCWarning(lcApp) << "a later start sent a request that could not be read";
        socket->disconnectFromServer();
        return;
    }
    // A start that stopped waiting has told its user nothing was opened.
    if (socket->state() != QLocalSocket::ConnectedState) {
        qCWarning(lcApp) << "a later start gave up before its request was read; nothing opened";
        return;
    }
    // Parsed with the folder the later start was given in, not the one this process runs in.
    const CommandLine command_line = parse_command_line(arguments, working_folder);
    if (command_line.request)
        open_in_running_browser(*command_line.request);
    socket->write(opened_answer);
    socket->flush();
    socket->disconnectFromServer();
}
