/*
 * Runs one sync from start to end against a WebDAV folder. `run` lists the folder, gets the
 * cipher, loads the saved state, reads the local stores and the remote files, uploads the local
 * changes, then merges both into the replica, which drives what is written to the local stores and
 * is saved last. The cipher, state and store contents stay in memory between runs, so a later run
 * reads only what changed. The steps depend on each other: the state cannot be loaded nor a record
 * id made before `prepare_cipher` has set `known.cipher`.
 */
#include "sync/sync_engine.h"

#include "sync/sync_batch.h"
#include "sync/sync_diff.h"
#include "sync/sync_file_name.h"
#include "sync/sync_groups.h"
#include "sync/sync_log.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QThread>

namespace {

// Sealed into the key file when the folder is set up and compared after opening it. Changing this
// text would make every existing key file look as if the passphrase were wrong.
const QByteArray check_text = "tarnel sync passphrase check 1";
constexpr int put_attempts = 5;
// With the 300 ms pause between tries, a key file still being written is waited for about 3
// seconds, not counting the requests.
constexpr int setup_attempts = 10;

}  // namespace

// The moment `days` days before `now`, in UTC. The fields have fixed widths and run from year to
// second, so comparing two such texts as strings also orders them in time.
QString history_cutoff(std::chrono::system_clock::time_point now, int days)
{
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).addDays(-days).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// `local` is kept by reference and has to outlive the engine.
SyncEngine::SyncEngine(SyncLocal &local, QString state_path, HybridClock::Now now,
                       std::chrono::milliseconds patience)
    : local(local)
    , state_file(std::move(state_path))
    , now(std::move(now))
    , patience(patience)
{
}

SyncOutcome SyncEngine::run(const SyncAccount &account)
{
    SyncOutcome outcome;
    WebDavClient dav(account.server, account.user, account.password, patience);
    const auto finish = [&](const QString &problem) {
        // The client lives for one run only, so its count is added to the engine's total on every
        // way out.
        requests += dav.requests_made();
        outcome.problem = problem;
        if (!problem.isEmpty())
            qCWarning(lcSync) << "sync stopped:" << problem;
        return outcome;
    };
    // For failures from `prepare_cipher` on, when the state or the read groups may already be half
    // updated. Before that `finish` is enough, as nothing kept has been touched.
    const auto fail = [&](const QString &problem) {
        forget();
        return finish(problem);
    };

    WebDavClient::Reply listed = dav.list();
    if (listed.status == 404) {
        // Refused when another machine makes it at the same moment: then
        // the folder is there all the same.
        const WebDavClient::Reply made = dav.make_folder();
        listed = dav.list();
        // When both fail, the refused MKCOL is the cause and is the one reported. If it was the
        // folder's creation that worked, the listing's own error is reported below.
        if (!listed.ok() && !made.ok())
            return finish(describe_reply(made, QStringLiteral("MKCOL")));
    }
    if (!listed.ok())
        return finish(describe_reply(listed, QStringLiteral("PROPFIND")));
    Listing listing;
    for (WebDavClient::Entry &entry : read_listing(listed.body))
        listing.emplace(entry.name, std::move(entry));

    QString problem;
    if (!prepare_cipher(dav, listing, account, &problem))
        return fail(problem);

    // A reference into `state`: it dangles once `forget` resets that, so `fail` must be followed
    // by a return.
    SyncState &saved = current_state(account);
    HybridClock clock(account.machine_id, now);
    // Has to come before any change is stamped, so that the clock carries on from the last run's
    // stamps.
    clock.resume(saved.clock);

    SyncKinds kinds = account.kinds;
    kinds.history_since = history_cutoff(now(), account.history_days);
    SyncKinds reread;
    if (!read_local(account, kinds, &reread, &problem))
        return fail(problem);

    Replica incoming;
    if (!read_remote(dav, listing, saved, incoming, clock, outcome))
        return fail(outcome.problem);

    // Only groups read again are compared: an unchanged group was already compared in the run that
    // read it. Remote files are read first, so the clock has observed their stamps before local
    // changes get theirs.
    const SyncBatch changes = local_changes(saved.replica, incoming, local_view(reread), reread, clock);
    if (!changes.records.empty()) {
        const SyncFileName name{SyncFileName::Type::log, account.machine_id, saved.next_sequence};
        // Sent before the replica or the local stores are touched: if the upload fails, the
        // changes are still found as differences next time.
        if (!upload(dav, name, write_batch(changes), saved, &problem))
            return fail(problem);
        outcome.records_sent = int(changes.records.size());
    }

    std::vector<QByteArray> touched;
    for (const auto &[id, record] : incoming) {
        merge_into(saved.replica, id, record);
        touched.push_back(id);
    }
    for (const auto &[id, record] : changes.records) {
        merge_into(saved.replica, id, record);
        touched.push_back(id);
    }
    // Uses all kinds switched on, not just those in `reread`, because a remote change may concern
    // a group whose stores did not change here.
    const LocalUpdate update = local_update(saved.replica, local_view(kinds), kinds, &touched);
    if (!update.empty()) {
        if (!local.apply(update.upserts, update.removals, &problem))
            return fail(problem);
        // Written to, those stores are read afresh next time.
        for (const LocalRecord &record : update.upserts)
            read_groups.erase(group_of(record.kind));
        for (const LocalRecord &record : update.removals)
            read_groups.erase(group_of(record.kind));
    }

    saved.clock = clock.last();
    // Runs before the state is saved, since it changes the applied names and the next sequence
    // number. It cannot fail the sync.
    compact(dav, listing, saved.replica, saved, account.machine_id);
    Replica changed;
    // An id both received and changed here is in `touched` twice; the second emplace does nothing.
    // `at` always finds the id, as both loops above merged it.
    for (const QByteArray &id : touched)
        changed.emplace(id, saved.replica.at(id));
    if (!state_file.append(*known.cipher, saved, changed, &problem))
        return fail(problem);

    for (const auto &[id, record] : saved.replica) {
        // This machine's own tabs record is in the replica too, under its machine id as key, and
        // is left out of the list of remote ones.
        if (!kinds.tabs || record.kind != sync_kinds::tabs || record.key == account.machine_id || !record.alive())
            continue;
        RemoteTabs tabs{record.value(QStringLiteral("name")).toString(), {}};
        // Each tab is an array of address and title; a missing element gives an empty string.
        for (const QJsonValue &tab : record.value(QStringLiteral("tabs")).toArray())
            tabs.tabs.emplace_back(tab.toArray().at(0).toString(), tab.toArray().at(1).toString());
        outcome.remote_tabs.push_back(std::move(tabs));
    }
    // Skipped files make the run count as not ok although everything else was merged and saved.
    outcome.ok = outcome.skipped.isEmpty();
    if (!outcome.ok)
        outcome.problem = QObject::tr("Skipped %1: altered or cut short").arg(outcome.skipped.join(QStringLiteral(", ")));
    return finish(outcome.problem);
}

// Returns the state in memory if it belongs to this server and machine, else loads it from disk or
// starts an empty one. Needs `known.cipher`. The read groups are dropped along with the old state,
// so every store is compared with the new replica.
SyncState &SyncEngine::current_state(const SyncAccount &account)
{
    const QString server = account.server.toString();
    if (state && state->server == server && state->machine == account.machine_id)
        return *state;
    read_groups.clear();
    state = state_file.load(*known.cipher);
    // Another account, another machine or another passphrase: start again
    // from what is here.
    if (!state || state->server != server || state->machine != account.machine_id) {
        qCInfo(lcSync) << "starting from the local stores alone";
        state = SyncState{server, account.machine_id, 1, {}, {}, {}};
        QString problem;
        // Failing to write the fresh state is only logged; the run goes on with the one in memory.
        if (!state_file.rewrite(*known.cipher, *state, &problem))
            qCWarning(lcSync) << problem;
    }
    return *state;
}

// Refreshes `read_groups` for the groups that are switched on and whose fingerprint is empty, new
// or different. The other groups keep the records of an earlier run.
bool SyncEngine::read_local(const SyncAccount &account, const SyncKinds &kinds, SyncKinds *reread, QString *problem)
{
    *reread = kinds;
    std::map<SyncLocal::Group, QByteArray> fingerprints;
    for (SyncLocal::Group group : SyncLocal::groups) {
        // Taken before the stores are read: a change made during the read then shows as a
        // different fingerprint next time, instead of being missed.
        const QByteArray fingerprint = local.fingerprint(group);
        const auto known_group = read_groups.find(group);
        const bool unchanged = !fingerprint.isEmpty() && known_group != read_groups.end()
                               && known_group->second.fingerprint == fingerprint;
        switch_group(*reread, group, group_on(kinds, group) && !unchanged);
        fingerprints[group] = fingerprint;
    }
    if (reread->bookmarks || reread->history || reread->logins || reread->tabs) {
        const std::optional<std::vector<LocalRecord>> read = local.read(*reread, problem);
        if (!read)
            return false;
        for (SyncLocal::Group group : SyncLocal::groups) {
            // Every group read again starts out empty, even if no record follows, so records gone
            // from the store do not linger here.
            if (group_on(*reread, group))
                read_groups[group] = {fingerprints[group], {}};
        }
        for (LocalRecord record : *read) {
            // Keeps a record out of a group that was not emptied above, where it would mix with
            // older contents.
            if (!in_group(record.kind, *reread))
                continue;
            if (record.kind == sync_kinds::tabs) {
                // Keyed by machine id, the tabs of each machine form one record of their own, and
                // machines never merge theirs together.
                record.key = account.machine_id;
                record.values.insert(QStringLiteral("name"), account.machine_name);
            }
            const QByteArray id = known.cipher->record_id(record.kind, record.key);
            read_groups[group_of(record.kind)].records.emplace(id, std::move(record));
        }
    }
    return true;
}

LocalView SyncEngine::local_view(const SyncKinds &kinds) const
{
    // Holds pointers into `read_groups`, so the view must not be used after a group is erased or
    // the map is cleared.
    LocalView view;
    for (const auto &[group, read] : read_groups) {
        if (group_on(kinds, group))
            view.parts.push_back(&read.records);
    }
    return view;
}

void SyncEngine::forget()
{
    state.reset();
    read_groups.clear();
}

// Makes `known` match the account and the folder's key file, creating that file if the listing has
// none. The cached key is reused only if server, passphrase and a non-empty etag all match;
// without an etag the file is fetched and the key derived on every run.
bool SyncEngine::prepare_cipher(WebDavClient &dav, const Listing &listing, const SyncAccount &account,
                                QString *problem)
{
    const auto listed = listing.find(sync_files::key);
    const QByteArray etag = listed == listing.end() ? QByteArray() : listed->second.etag;
    if (known.cipher && known.server == account.server.toString() && known.passphrase == account.passphrase
        && !etag.isEmpty() && known.key_etag == etag)
        return true;
    known = {};
    // Some servers let a second PUT replace a file despite If-None-Match.
    // Two machines setting the folder up at once then make the same salt,
    // and whichever file stays gives both the same key.
    const bool creating = listed == listing.end();
    if (creating) {
        const QByteArray salt = SyncCipher::account_salt(dav.folder_url().toString(QUrl::NormalizePathSegments),
                                                         account.user);
        const std::optional<SyncCipher> cipher = SyncCipher::derive(account.passphrase, salt);
        if (cipher) {
            const QByteArray file = salt.toBase64() + '\n' + cipher->seal(check_text, sync_files::key).toBase64();
            const WebDavClient::Reply made = dav.create(sync_files::key, file);
            // 412 and 423 mean that another machine has made the file or holds it locked. The file
            // that stands is then read back below like any other.
            if (!made.ok() && made.status != 412 && made.status != 423) {
                *problem = describe_reply(made, QStringLiteral("PUT ") + sync_files::key);
                return false;
            }
        }
    }
    WebDavClient::Reply reply;
    QList<QByteArray> parts;
    QByteArray salt;
    // Tries again only when the file was missing from the listing. A file that was already there
    // gets one GET, and a damaged one is reported at once.
    for (int attempt = 0;; ++attempt) {
        reply = dav.get(sync_files::key);
        parts = reply.body.trimmed().split('\n');
        salt = QByteArray::fromBase64(parts.value(0));
        // Another machine may be writing it still.
        if ((reply.ok() && parts.size() == 2 && salt.size() == SyncCipher::salt_size) || !creating
            || attempt == setup_attempts)
            break;
        QThread::msleep(300);
    }
    if (!reply.ok()) {
        *problem = describe_reply(reply, QStringLiteral("GET ") + sync_files::key);
        return false;
    }
    if (parts.size() != 2 || salt.size() != SyncCipher::salt_size) {
        *problem = QObject::tr("The sync folder's %1 is damaged").arg(sync_files::key);
        return false;
    }
    // Derived from the salt read back, not from the one made above, because another machine's file
    // may be the one that stayed.
    std::optional<SyncCipher> cipher = SyncCipher::derive(account.passphrase, salt);
    if (!cipher) {
        *problem = QObject::tr("There is not enough memory to work out the key from the passphrase");
        return false;
    }
    // A failed open gives no value, which also differs from the check text.
    if (cipher->open(QByteArray::fromBase64(parts[1]), sync_files::key) != check_text) {
        *problem = QObject::tr("The passphrase is not the one this sync folder was set up with: nothing was synced");
        return false;
    }
    // The etag comes from the GET, as a file made just now has none in the listing. The next run
    // compares it with the listing's.
    known = {account.server.toString(), account.passphrase, reply.etag, std::move(cipher)};
    return true;
}

// Merges each file not applied yet into `incoming`, leaving the saved replica alone so that local
// changes can still be compared with both.
bool SyncEngine::read_remote(WebDavClient &dav, const Listing &listing, SyncState &state, Replica &incoming,
                             HybridClock &clock, SyncOutcome &outcome)
{
    // A machine's newest snapshot holds everything of its files before it.
    std::map<QString, qint64> covered;
    for (const auto &[name, entry] : listing) {
        const std::optional<SyncFileName> file = parse_sync_file_name(name);
        if (file && file->type == SyncFileName::Type::snapshot)
            covered[file->machine] = std::max(covered[file->machine], file->sequence);
    }
    QSet<QString> present;
    for (const auto &[name, entry] : listing) {
        present.insert(name);
        const std::optional<SyncFileName> file = parse_sync_file_name(name);
        if (!file || state.applied.contains(name))
            continue;
        // Own files can be unknown here when the state was started afresh or not saved after an
        // upload. Numbering goes on above them: an own file 7 makes the next one 8. This comes
        // before the check for covered files, so their numbers count too.
        if (file->machine == state.machine)
            state.next_sequence = std::max(state.next_sequence, file->sequence + 1);
        // With a newest snapshot 12, logs up to 12 and snapshots up to 11 are passed over;
        // snapshot 12 and log 13 are read.
        const auto snapshot = covered.find(file->machine);
        if (snapshot != covered.end()
            && (file->sequence < snapshot->second
                || (file->sequence == snapshot->second && file->type == SyncFileName::Type::log)))
            continue;
        const WebDavClient::Reply reply = dav.get(name);
        if (reply.status == 404)
            continue;  // folded into a snapshot since the listing
        if (!reply.ok()) {
            outcome.problem = describe_reply(reply, QStringLiteral("GET ") + name);
            return false;
        }
        const std::optional<QByteArray> plain = known.cipher->open(reply.body, name);
        const std::optional<SyncBatch> batch = plain ? read_batch(*plain) : std::nullopt;
        // Not marked as applied, so the file is tried again on the next run.
        if (!batch) {
            qCWarning(lcSync) << "skipped" << name << "which does not open";
            outcome.skipped.append(name);
            continue;
        }
        for (const auto &[id, record] : batch->records) {
            clock.observe(record.newest());
            merge_into(incoming, id, record);
        }
        outcome.records_received += int(batch->records.size());
        state.applied.insert(name);
    }
    // Forgets names no longer in the folder, so the set does not grow forever. Uploads come later
    // and add names the listing lacks, so this must not run after them.
    state.applied.intersect(present);
    return true;
}

// Creates a new file and never replaces one. On success the name counts as applied, so this
// machine does not read its own file back. From sequence 7, one 412 leads to file 8 and a next
// sequence of 9.
bool SyncEngine::upload(WebDavClient &dav, SyncFileName name, const QByteArray &plain, SyncState &state,
                        QString *problem)
{
    for (int attempt = 0; attempt < put_attempts; ++attempt) {
        const QString text = name.text();
        // Sealed afresh on each attempt, because the name goes into the seal and `read_remote`
        // opens the file with the name it finds.
        const WebDavClient::Reply reply =
            dav.create(text, known.cipher->seal(plain, text));
        if (reply.ok()) {
            state.applied.insert(text);
            state.next_sequence = name.sequence + 1;
            return true;
        }
        if (reply.status != 412) {
            *problem = describe_reply(reply, QStringLiteral("PUT ") + text);
            return false;
        }
        ++name.sequence;  // taken since the listing: the next number
    }
    *problem = QObject::tr("The server kept refusing new files (412)");
    return false;
}

// Folds this machine's listed files into one snapshot once there are 20, counting old snapshots.
// With a 400 KB snapshot, 90 KB of logs wait (360 < 400) until there are 200 files, while 100 KB
// are folded at once. Without a snapshot, 20 files suffice.
void SyncEngine::compact(WebDavClient &dav, const Listing &listing, const Replica &merged, SyncState &state,
                         const QString &machine)
{
    // The listing predates this run's upload, so the log just sent is not among these and stays
    // until a later snapshot.
    QStringList own;
    qint64 log_bytes = 0, snapshot_bytes = 0;
    for (const auto &[name, entry] : listing) {
        const std::optional<SyncFileName> file = parse_sync_file_name(name);
        if (!file || file->machine != machine)
            continue;
        own.append(name);
        (file->type == SyncFileName::Type::log ? log_bytes : snapshot_bytes) += entry.size;
    }
    // A snapshot is rewritten whole: small changes wait until they add up.
    if (own.size() < logs_before_snapshot || (log_bytes * 4 < snapshot_bytes && own.size() < 10 * logs_before_snapshot))
        return;
    QString problem;
    if (!upload(dav, {SyncFileName::Type::snapshot, machine, state.next_sequence}, write_batch(merged), state,
                &problem)) {
        qCWarning(lcSync) << "no snapshot written:" << problem;
        return;
    }
    // Only once the snapshot holds them; a file left behind is read again
    // at no harm.
    for (const QString &name : own) {
        if (dav.remove(name).ok())
            state.applied.remove(name);
    }
}
