/*
 * Works out both directions of a sync by comparing records. local_changes finds what this machine
 * has to send, by setting the local records against the base and what has just come in;
 * local_update finds what the local stores must take on from the merged result. Both leave out
 * records outside the synced kinds and history window, and neither writes to a store: they only
 * return lists.
 */
#include "sync/sync_diff.h"

#include "sync/sync_groups.h"

#include <optional>

namespace {

const SyncRecord *find(const Replica &replica, const QByteArray &id)
{
    const auto found = replica.find(id);
    return found == replica.end() ? nullptr : &found->second;
}

bool holds(const SyncRecord *record, const QString &field, const QJsonValue &value)
{
    // A deleted record holds nothing, so something added again after its deletion has all its
    // fields sent anew.
    if (!record || !record->alive())
        return false;
    const auto found = record->fields.find(field);
    return found != record->fields.end() && found->second.value == value;
}

// The fields of one local record that changed since `base`.
void changes_of(const QByteArray &id, const LocalRecord &here, const Replica &base, const Replica &incoming,
                HybridClock &clock, SyncBatch &batch)
{
    if (here.unreadable)
        return;
    const SyncRecord *before = find(base, id);
    const SyncRecord *sent = find(incoming, id);
    std::optional<SyncRecord> merged;
    // What came in is merged into a copy, leaving the base as it was. Without a base record the
    // merge starts from an empty one.
    if (sent) {
        merged = before ? *before : SyncRecord{sent->kind, sent->key, {}, {}};
        merged->merge(*sent);
    }
    const SyncRecord *now = merged ? &*merged : before;
    // A visited address keeps the title of its first visit here: once the
    // record has a title, this machine's own is not sent again, or two
    // machines would keep sending each other theirs.
    const bool titled = here.kind == sync_kinds::visit && before && before->alive()
                        && before->fields.count(QStringLiteral("title"));
    SyncRecord change{here.kind, here.key, {}, {}};
    for (auto it = here.values.begin(); it != here.values.end(); ++it) {
        if (titled && it.key() == QLatin1String("title"))
            continue;
        // With "A" in the base and "B" come in, a local "A" is no change and a local "B" is
        // already known; only something else, say "C", is sent. The new stamp is later than the
        // incoming one only if the clock has observed that first.
        if (!holds(before, it.key(), it.value()) && !holds(now, it.key(), it.value()))
            change.fields.emplace(it.key(), SyncRecord::Field{it.value(), clock.tick()});
    }
    if (!change.fields.empty())
        batch.records.emplace_back(id, std::move(change));
}

}  // namespace

bool in_scope(const SyncRecord &record, const SyncKinds &kinds)
{
    // Other machines' tabs are shown, never written here.
    if (record.kind == sync_kinds::tabs || !in_group(record.kind, kinds))
        return false;
    if (record.kind != sync_kinds::visit)
        return true;
    // read_history stops at the same limit, so older visits are absent locally. Without this test
    // they would pass for deleted ones. A visit without a time counts as older than any limit that
    // is not empty.
    return record.value(QStringLiteral("time")).toString() >= kinds.history_since;
}

SyncBatch local_changes(const Replica &base, const Replica &incoming, const LocalView &local, const SyncKinds &kinds,
                        HybridClock &clock)
{
    SyncBatch batch;
    for (const LocalById *part : local.parts) {
        for (const auto &[id, here] : *part)
            changes_of(id, here, base, incoming, clock, batch);
    }
    // What the base has alive and this machine no longer has was deleted here. The scope test
    // keeps a kind that is switched off from being taken for a mass deletion.
    for (const auto &[id, record] : base) {
        if (!record.alive() || record.kind == sync_kinds::tabs || !in_scope(record, kinds) || local.find(id))
            continue;
        SyncRecord gone{record.kind, record.key, {}, clock.tick()};
        batch.records.emplace_back(id, std::move(gone));
    }
    return batch;
}

// Without `only` the whole merged replica is compared; with it, just the ids listed, and ids the
// replica does not know are skipped.
LocalUpdate local_update(const Replica &merged, const LocalView &local, const SyncKinds &kinds,
                         const std::vector<QByteArray> *only)
{
    LocalUpdate update;
    const auto bring = [&](const QByteArray &id, const SyncRecord &record) {
        if (!in_scope(record, kinds))
            return;
        const LocalRecord *here = local.find(id);
        if (!record.alive()) {
            if (here)
                update.removals.push_back(*here);
            return;
        }
        LocalRecord wanted{record.kind, record.key, {}, false};
        for (const auto &[name, field] : record.fields)
            wanted.values.insert(name, field.value);
        // Equal records are left alone, so a store is not rewritten for nothing. An upsert carries
        // all fields, not just the changed ones. An unreadable login has an empty password here,
        // so a merged one that is not empty is written over it.
        if (!here || here->values != wanted.values)
            update.upserts.push_back(std::move(wanted));
    };
    if (!only) {
        for (const auto &[id, record] : merged)
            bring(id, record);
        return update;
    }
    for (const QByteArray &id : *only) {
        if (const SyncRecord *record = find(merged, id))
            bring(id, *record);
    }
    return update;
}
