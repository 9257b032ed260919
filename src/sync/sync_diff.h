#pragma once

#include "sync/sync_batch.h"
#include "sync/sync_local.h"
#include "sync/sync_record.h"


// Whether a record of the replica is one the local stores are compared with.
bool in_scope(const SyncRecord &record, const SyncKinds &kinds);

// What changed here since `base` (the records as they were last brought in),
// stamped now: fields whose value differs (unless what the other machines
// sent since, `incoming`, already brings that value), and records of the
// kinds in `kinds` gone from here.
SyncBatch local_changes(const Replica &base, const Replica &incoming, const LocalView &local, const SyncKinds &kinds,
                        HybridClock &clock);

struct LocalUpdate
{
    std::vector<LocalRecord> upserts;
    std::vector<LocalRecord> removals;
    bool empty() const { return upserts.empty() && removals.empty(); }
};

// What the local stores need so that they hold what `merged` says: about
// every record, or about the records `only` names.
LocalUpdate local_update(const Replica &merged, const LocalView &local, const SyncKinds &kinds,
                         const std::vector<QByteArray> *only = nullptr);
