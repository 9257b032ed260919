#pragma once

#include "sync/sync_cipher.h"
#include "sync/sync_state.h"

// The sync state on disk, sealed: a whole copy, and after it a journal of
// the records each sync changed, so that a sync that changed one bookmark
// writes one record, not every record. Reading takes the copy and every
// whole journal entry after it; an entry cut short by a crash is left out,
// and only costs the next sync some records sent again.
class SyncStateFile
{
public:
    explicit SyncStateFile(QString path);

    // Nothing when there is no state, or none this key opens.
    std::optional<SyncState> load(const SyncCipher &cipher) const;
    // Adds what one sync changed: `changed` holds those records as they are now.
    bool append(const SyncCipher &cipher, const SyncState &state, const Replica &changed, QString *problem);
    // Writes the whole state and starts a new journal.
    bool rewrite(const SyncCipher &cipher, const SyncState &state, QString *problem);

    int journal_entries() const { return entries; }

    // The journal is folded into a whole copy once it holds a quarter of
    // what the copy holds, or after this many entries.
    static constexpr int entries_before_rewrite = 1000;

private:
    const QString path;
    const QString journal_path;
    mutable int entries = 0;
};
