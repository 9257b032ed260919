/*
 * Decides when to sync and reports how it went, while a worker does the syncing on its own thread.
 * The timers, the folder watcher and `sync_now` all lead to `begin`, which queues one run; the
 * worker's signal brings the outcome back to `ended`. `running` and `again` keep runs from
 * overlapping without losing a request made meanwhile.
 */
#include "sync/sync_service.h"

#include "settings/data_locations.h"
#include "settings/settings_stores.h"
#include "sync/sync_account_store.h"
#include "sync/sync_log.h"
#include "sync/sync_worker.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QMetaObject>

namespace {

constexpr std::chrono::minutes period(5);
constexpr std::chrono::seconds settle(5);

}  // namespace

SyncService &SyncService::instance()
{
    // Owned by the application object, so the first call has to come after that exists.
    static auto *service = new SyncService(QCoreApplication::instance());
    return *service;
}

SyncService::SyncService(QObject *parent)
    : QObject(parent)
    , worker(new SyncWorker)
{
    // The outcome crosses threads in a queued signal, which needs its type registered.
    qRegisterMetaType<SyncOutcome>("SyncOutcome");
    worker->moveToThread(&thread);
    connect(worker, &SyncWorker::done, this, &SyncService::ended);
    thread.setObjectName(QStringLiteral("sync"));
    thread.start(QThread::LowPriority);
    every.setInterval(period);
    connect(&every, &QTimer::timeout, this, &SyncService::begin);
    after_change.setSingleShot(true);
    after_change.setInterval(settle);
    connect(&after_change, &QTimer::timeout, this, &SyncService::begin);
    // Each change restarts the single-shot timer, so a burst of writes leads to one sync, 5
    // seconds after the last.
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (sync_enabled())
            after_change.start();
    });
    set_state(sync_enabled() ? tr("Not synced yet") : tr("Sync is off"));
}

SyncService::~SyncService()
{
    // `wait` blocks until a run under way has returned; only then may the worker be deleted.
    thread.requestInterruption();
    thread.quit();
    thread.wait();
    // Its thread has ended: nothing runs in it any more. A deleteLater there
    // would never be carried out once the application's loop is gone.
    delete worker;
}

void SyncService::start()
{
    if (!sync_enabled())
        return;
    watch_stores();
    every.start();
    after_change.start();
}

void SyncService::sync_now()
{
    set_sync_enabled(true);
    watch_stores();
    every.start();
    begin();
}

// Does not break off a run under way: its result arrives in `ended`, which sees that sync is off
// and drops it.
void SyncService::stop_syncing()
{
    set_sync_enabled(false);
    every.stop();
    after_change.stop();
    again = false;
    QString problem;
    if (!forget_sync_secrets(&problem))
        qCWarning(lcSync) << "the keyring kept the sync secrets:" << problem;
    tabs.clear();
    emit remoteTabsChanged();
    set_state(tr("Sync is off"));
}

// The stores' own folders: a list written anew there is a change to send.
void SyncService::watch_stores()
{
    // Called from both `start` and `sync_now`; the folders are added only once.
    if (!watcher.directories().isEmpty())
        return;
    watcher.addPath(QFileInfo(stores::open(stores::bookmarks)->fileName()).absolutePath());
    watcher.addPath(app_data_folder());
}

void SyncService::begin()
{
    if (!sync_enabled())
        return;
    if (running) {
        // However many requests come during a run, one more run follows it.
        again = true;
        return;
    }
    running = true;
    set_state(tr("Syncing…"));
    QMetaObject::invokeMethod(worker, &SyncWorker::run_once, Qt::QueuedConnection);
}

void SyncService::ended(const SyncOutcome &outcome)
{
    running = false;
    if (!sync_enabled()) {
        set_state(tr("Sync is off"));
        emit finished(false);
        return;
    }
    const QString time = QLocale().toString(QTime::currentTime(), QStringLiteral("HH:mm"));
    if (outcome.problem.isEmpty())
        set_state(tr("Last synced %1").arg(time));
    else
        set_state(tr("Sync failed at %1: %2").arg(time, outcome.problem));
    // With skipped files the rest was still read, so the tabs are current. After any other failure
    // the earlier list is kept.
    if (outcome.ok || !outcome.skipped.isEmpty()) {
        tabs = outcome.remote_tabs;
        emit remoteTabsChanged();
    }
    emit finished(outcome.ok);
    if (again) {
        again = false;
        begin();
    }
}

void SyncService::set_state(const QString &text)
{
    state = text;
    emit stateChanged(text);
}
