/*
 * Turns a SyncState into compact JSON text and back. The two functions share their key names, so a
 * key renamed in one must be renamed in the other. The clock and the records pass through the same
 * helpers that the sync batches bring along, and reading yields either a whole state or nothing.
 */
#include "sync/sync_state.h"

#include "sync/sync_batch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QByteArray write_state(const SyncState &state)
{
    QJsonArray applied;
    for (const QString &name : state.applied)
        applied.append(name);
    // JSON numbers are doubles, so the sequence stays exact up to 2^53.
    const QJsonObject object{{QStringLiteral("server"), state.server},
                             {QStringLiteral("machine"), state.machine},
                             {QStringLiteral("sequence"), double(state.next_sequence)},
                             {QStringLiteral("clock"), stamp_json(state.clock)},
                             {QStringLiteral("applied"), applied},
                             {QStringLiteral("records"), records_json(state.replica)}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<SyncState> read_state(const QByteArray &text)
{
    const QJsonObject object = QJsonDocument::fromJson(text).object();
    const std::optional<Stamp> clock = stamp_from(object.value(QStringLiteral("clock")));
    std::optional<SyncBatch> records = records_from(object.value(QStringLiteral("records")).toArray());
    // Text that is not a JSON object parses to an empty one and is refused here, as is a state
    // whose clock or records cannot be read.
    if (object.isEmpty() || !clock || !records)
        return std::nullopt;
    SyncState state;
    state.server = object.value(QStringLiteral("server")).toString();
    state.machine = object.value(QStringLiteral("machine")).toString();
    state.next_sequence = qint64(object.value(QStringLiteral("sequence")).toDouble());
    state.clock = *clock;
    for (const QJsonValue &name : object.value(QStringLiteral("applied")).toArray())
        state.applied.insert(name.toString());
    for (auto &[id, record] : records->records)
        state.replica.emplace(id, std::move(record));
    return state;
}
