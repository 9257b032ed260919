#pragma once

#include "sync/hybrid_clock.h"
#include "sync/sync_cipher.h"
#include "sync/sync_file_name.h"
#include "sync/sync_local.h"
#include "sync/sync_record.h"
#include "sync/sync_state.h"
#include "sync/sync_state_file.h"
#include "sync/webdav_client.h"

#include <QStringList>
#include <QUrl>

#include <chrono>
#include <map>
#include <optional>

struct SyncAccount
{
    QUrl server;
    QString user;
    QString password;
    QString passphrase;
    QString machine_id;  // 16 hexadecimal digits, random, this machine's for good
    QString machine_name;
    SyncKinds kinds;
    int history_days = 90;
};

struct RemoteTabs
{
    QString machine_name;
    std::vector<std::pair<QString, QString>> tabs;  // address, title
};

struct SyncOutcome
{
    bool ok = false;
    QString problem;      // why nothing, or not all, was synced
    QStringList skipped;  // files that did not open: altered, cut short, not ours
    std::vector<RemoteTabs> remote_tabs;
    int records_sent = 0;
    int records_received = 0;
};

// One sync at a time with the account's WebDAV folder: reads what the other
// machines wrote since the last time, sends what changed here as a new file
// of this machine's own, brings the local stores in step. Files are never
// rewritten, only added (and this machine's own removed once a snapshot
// holds them), so machines syncing at the same moment never overwrite each
// other. Nothing is written, here or there, unless every step before it
// worked; a wrong passphrase writes nothing at all.
class SyncEngine
{
public:
    SyncEngine(SyncLocal &local, QString state_path, HybridClock::Now now = &std::chrono::system_clock::now,
               std::chrono::milliseconds patience = std::chrono::seconds(30));

    SyncOutcome run(const SyncAccount &account);
    int requests_made() const { return requests; }

    // This machine's change files are folded into a snapshot once there are
    // this many, and they hold a quarter of what its last snapshot held (or
    // there are ten times as many).
    static constexpr int logs_before_snapshot = 20;

private:
    using Listing = std::map<QString, WebDavClient::Entry>;
    bool prepare_cipher(WebDavClient &dav, const Listing &listing, const SyncAccount &account, QString *problem);
    SyncState &current_state(const SyncAccount &account);
    // This machine's records of the kinds switched on, each group read
    // again only when its stores changed; `reread` says which were.
    bool read_local(const SyncAccount &account, const SyncKinds &kinds, SyncKinds *reread, QString *problem);
    LocalView local_view(const SyncKinds &kinds) const;
    // Reads the files not read yet into `incoming`; false when the server
    // could not be asked.
    bool read_remote(WebDavClient &dav, const Listing &listing, SyncState &state, Replica &incoming,
                     HybridClock &clock, SyncOutcome &outcome);
    // After a failed sync nothing kept in memory is trusted: the next one
    // starts from the saved state and reads every store again.
    void forget();
    bool upload(WebDavClient &dav, SyncFileName name, const QByteArray &plain, SyncState &state, QString *problem);
    void compact(WebDavClient &dav, const Listing &listing, const Replica &merged, SyncState &state,
                 const QString &machine);

    SyncLocal &local;
    SyncStateFile state_file;
    std::optional<SyncState> state;
    struct Group
    {
        QByteArray fingerprint;
        LocalById records;
    };
    std::map<SyncLocal::Group, Group> read_groups;
    const HybridClock::Now now;
    const std::chrono::milliseconds patience;
    int requests = 0;

    // The key is worked out once for an account's passphrase and salt.
    struct Known
    {
        QString server;
        QString passphrase;
        QByteArray key_etag;
        std::optional<SyncCipher> cipher;
    } known;
};

QString history_cutoff(std::chrono::system_clock::time_point now, int days);
