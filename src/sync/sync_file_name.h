#pragma once

#include <QString>

#include <optional>

// The change files on the server: "log-<machine>-<number>.tsync" for a batch
// of changes, "snap-<machine>-<number>.tsync" for all records as that machine
// knew them. Machines are random ids, so a name tells nothing of the user.
struct SyncFileName
{
    enum class Type { log, snapshot } type;
    QString machine;
    qint64 sequence = 0;

    QString text() const;
};

std::optional<SyncFileName> parse_sync_file_name(const QString &name);

namespace sync_files {
// The account's salt, with a text sealed under the key it gives.
inline const QString key = QStringLiteral("tarnel-sync.key");
}  // namespace sync_files
