#pragma once

#include "sync/sync_record.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

// What this machine remembers between syncs: the records as last brought
// in (what the local stores are compared with), the files already read, its
// next file number and its clock. Kept sealed: it holds passwords.
struct SyncState
{
    QString server;
    QString machine;
    qint64 next_sequence = 1;
    Stamp clock;
    QSet<QString> applied;
    Replica replica;
};

QByteArray write_state(const SyncState &state);
std::optional<SyncState> read_state(const QByteArray &text);
