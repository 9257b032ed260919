#pragma once

#include "sync/profile_records.h"
#include "sync/sync_engine.h"

#include <QObject>

#include <memory>

// Lives on the sync's thread: reads the account and its secrets, runs one
// sync with the user's stores and reports.
class SyncWorker : public QObject
{
    Q_OBJECT

public:
    void run_once();

signals:
    void done(const SyncOutcome &outcome);

private:
    ProfileRecords records;
    std::unique_ptr<SyncEngine> engine;
};
