#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

// One browser per user: a later start hands its arguments to the running
// browser through a local socket in the user's runtime folder, and ends once
// that browser answers that it opened them.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class HandOver {
        Opened,         // the running browser opened them
        NobodyListens,  // no browser answers on the socket, or it cannot be used
        NoAnswer,       // a browser took them but did not say it opened them
    };
    // Hands the arguments (and the folder they were given in) to a running
    // browser. Other than Opened, `problem` says what happened.
    static HandOver hand_over(const QStringList &arguments, const QString &working_folder, QString *problem);

    // Listens for later starts and opens what they ask for. A socket left by
    // a browser that crashed is recognised, since nobody answers on it, and
    // replaced. Without the socket this browser still runs, alone.
    void listen_for_later_starts();

private:
    bool listen(QString *problem);
    void read_request(QLocalSocket *socket);

    QLocalServer server;
};

// The socket's path: one per user.
QString single_instance_socket();
