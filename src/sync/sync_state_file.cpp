/*
 * Keeps the sync state as one sealed whole copy plus a journal of smaller sealed states. Loading
 * opens the copy, then merges the journal's entries into it in order and counts them. Appending
 * seals the next entry under that count, so a load or a rewrite must come first where a copy
 * exists. Once the journal has grown enough, append hands over to rewrite, which replaces the copy
 * and starts the count again.
 */
#include "sync/sync_state_file.h"

#include "sync/sync_log.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString whole_bound = QStringLiteral("local-state");

QString entry_bound(int index)
{
    return QStringLiteral("local-state-journal-%1").arg(index);
}

// Of two states of the same account, the later of each part.
void take_in(SyncState &state, SyncState &&entry)
{
    // The larger number wins: a copy at 7 and an entry at 9 give 9. Server and machine stay those
    // of the copy.
    state.next_sequence = std::max(state.next_sequence, entry.next_sequence);
    if (state.clock < entry.clock)
        state.clock = entry.clock;
    state.applied.unite(entry.applied);
    for (auto &[id, record] : entry.replica)
        merge_into(state.replica, id, record);
}

}  // namespace

SyncStateFile::SyncStateFile(QString path)
    : path(std::move(path))
    , journal_path(this->path + QStringLiteral(".journal"))
{
}

std::optional<SyncState> SyncStateFile::load(const SyncCipher &cipher) const
{
    // Reset first, so that a load that fails early does not leave the count of an earlier one.
    entries = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<QByteArray> plain = cipher.open(file.readAll(), whole_bound);
    std::optional<SyncState> state = plain ? read_state(*plain) : std::nullopt;
    if (!state)
        return std::nullopt;
    QFile journal(journal_path);
    if (!journal.open(QIODevice::ReadOnly))
        return state;
    QDataStream in(&journal);
    while (!in.atEnd()) {
        QByteArray sealed;
        in >> sealed;
        const std::optional<QByteArray> text = in.status() == QDataStream::Ok
                                                   ? cipher.open(sealed, entry_bound(entries))
                                                   : std::nullopt;
        std::optional<SyncState> entry = text ? read_state(*text) : std::nullopt;
        if (!entry) {
            qCInfo(lcSync) << "the sync journal ends in an entry cut short; it is left out";
            break;
        }
        // Merged before the count moves on: the first entry is opened with index 0, the second
        // with 1, just as append sealed them.
        take_in(*state, std::move(*entry));
        ++entries;
    }
    return state;
}

bool SyncStateFile::append(const SyncCipher &cipher, const SyncState &state, const Replica &changed,
                           QString *problem)
{
    // The whole copy is rewritten once the journal holds a quarter as much.
    if (QFileInfo(journal_path).size() * 4 >= QFileInfo(path).size() || entries >= entries_before_rewrite)
        return rewrite(cipher, state, problem);
    // The entry carries the full set of applied names but just the changed records.
    SyncState entry{state.server, state.machine, state.next_sequence, state.clock, state.applied, changed};
    QFile journal(journal_path);
    if (journal.open(QIODevice::Append)) {
        QDataStream out(&journal);
        // QDataStream writes the length before the bytes, which lets load tell one entry from the
        // next.
        out << cipher.seal(write_state(entry), entry_bound(entries));
        if (out.status() == QDataStream::Ok && journal.flush()) {
            ++entries;
            return true;
        }
    }
    *problem = QObject::tr("The sync state cannot be saved: %1").arg(journal.errorString());
    return false;
}

bool SyncStateFile::rewrite(const SyncCipher &cipher, const SyncState &state, QString *problem)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves the former copy whole. The journal is removed after that, since until then its
    // entries are still needed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(cipher.seal(write_state(state), whole_bound)) < 0
        || !file.commit()) {
        *problem = QObject::tr("The sync state cannot be saved: %1").arg(file.errorString());
        return false;
    }
    // Left behind, old entries would only be taken in again at no harm.
    if (QFile::exists(journal_path) && !QFile::remove(journal_path))
        qCWarning(lcSync) << "cannot remove" << journal_path;
    entries = 0;
    return true;
}
