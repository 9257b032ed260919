/*
 * Each call reads the account afresh and ends in one done signal, whether it fails early or syncs.
 */
#include "sync/sync_worker.h"

#include "settings/data_locations.h"
#include "sync/sync_account_store.h"

#include <QDir>

void SyncWorker::run_once()
{
    SyncAccount account = stored_sync_account();
    SyncOutcome outcome;
    if (account.machine_id.isEmpty() || !account.server.isValid()) {
        outcome.problem = tr("Sync is not set up: no server given");
        emit done(outcome);
        return;
    }
    if (!load_sync_secrets(account, &outcome.problem)) {
        emit done(outcome);
        return;
    }
    // Made at the first run that passes the checks above, then kept for later runs.
    if (!engine)
        engine = std::make_unique<SyncEngine>(records, QDir(app_data_folder()).filePath(QStringLiteral("sync/state")));
    emit done(engine->run(account));
}
