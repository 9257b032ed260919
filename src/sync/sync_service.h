#pragma once

#include "sync/sync_engine.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QThread>
#include <QTimer>

class SyncWorker;

// The process's sync: on its own thread, at start, every five minutes and a
// few seconds after the stores change, while the user has switched it on.
// It keeps the last outcome for whoever shows it and the other machines'
// open tabs for the menus.
class SyncService : public QObject
{
    Q_OBJECT

public:
    static SyncService &instance();

    // Begins the schedule where sync is switched on.
    void start();
    // Switches sync on and syncs at once (after the one running, if any).
    void sync_now();
    // Switches it off; what is here stays here.
    void stop_syncing();

    QString state_text() const { return state; }
    const std::vector<RemoteTabs> &remote_tabs() const { return tabs; }
    bool busy() const { return running; }

signals:
    void stateChanged(const QString &text);
    void remoteTabsChanged();
    void finished(bool ok);

private:
    explicit SyncService(QObject *parent);
    ~SyncService() override;
    void begin();
    void ended(const SyncOutcome &outcome);
    void watch_stores();
    void set_state(const QString &text);

    QThread thread;
    SyncWorker *worker;
    QTimer every;
    QTimer after_change;
    QFileSystemWatcher watcher;
    bool running = false;
    bool again = false;
    QString state;
    std::vector<RemoteTabs> tabs;
};
