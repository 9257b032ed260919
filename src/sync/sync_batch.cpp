/*
 * Turns sync records into JSON text and back. Writing wraps the records in an object with a format
 * version; reading checks that version and then each record, and one malformed record makes it
 * refuse the whole text. The record and stamp converters also work without the wrapper, for
 * callers that keep records inside other JSON.
 */
#include "sync/sync_batch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The reader accepts this exact number only, so raising it makes every batch written before
// unreadable.
constexpr int format_version = 1;

QJsonObject record_json(const QByteArray &id, const SyncRecord &record)
{
    QJsonObject fields;
    // Each value travels with its own stamp, so fields can be merged one by one. A title "News"
    // stamped 1000, 2 on m1 is written as "title":["News",[1000,2,"m1"]].
    for (const auto &[name, field] : record.fields)
        fields.insert(name, QJsonArray{field.value, stamp_json(field.stamp)});
    QJsonObject object{{QStringLiteral("i"), QString::fromLatin1(id.toBase64())},
                       {QStringLiteral("k"), record.kind},
                       {QStringLiteral("n"), record.key},
                       {QStringLiteral("f"), fields}};
    // A record that was never deleted has no "d" member, and the reader then leaves the stamp
    // null.
    if (!record.deleted.is_null())
        object.insert(QStringLiteral("d"), stamp_json(record.deleted));
    return object;
}

std::optional<std::pair<QByteArray, SyncRecord>> record_from(const QJsonObject &object)
{
    SyncRecord record;
    record.kind = object.value(QStringLiteral("k")).toString();
    record.key = object.value(QStringLiteral("n")).toString();
    const QByteArray id = QByteArray::fromBase64(object.value(QStringLiteral("i")).toString().toLatin1());
    // An empty key is let through on purpose, as the open-tabs record has one; kind and id must be
    // there.
    if (record.kind.isEmpty() || id.isEmpty())
        return std::nullopt;
    const QJsonObject fields = object.value(QStringLiteral("f")).toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const QJsonArray pair = it.value().toArray();
        // A missing second element reads as undefined, which stamp_from refuses, so a short array
        // does no harm before its size is checked.
        const std::optional<Stamp> stamp = stamp_from(pair.at(1));
        if (pair.size() != 2 || !stamp)
            return std::nullopt;
        record.fields.emplace(it.key(), SyncRecord::Field{pair.at(0), *stamp});
    }
    if (object.contains(QStringLiteral("d"))) {
        const std::optional<Stamp> deleted = stamp_from(object.value(QStringLiteral("d")));
        if (!deleted)
            return std::nullopt;
        record.deleted = *deleted;
    }
    return std::make_pair(id, std::move(record));
}

QByteArray document(QJsonArray records)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("v"), format_version}, {QStringLiteral("records"), records}})
        .toJson(QJsonDocument::Compact);
}

}  // namespace

QJsonArray stamp_json(const Stamp &stamp)
{
    // JSON numbers are doubles, exact for whole numbers up to 2^53. Milliseconds since 1970 and a
    // 32-bit counter both fit well below that.
    return {double(stamp.wall), double(stamp.counter), stamp.machine};
}

std::optional<Stamp> stamp_from(const QJsonValue &value)
{
    const QJsonArray parts = value.toArray();
    if (parts.size() != 3 || !parts[0].isDouble() || !parts[1].isDouble() || !parts[2].isString())
        return std::nullopt;
    return Stamp{qint64(parts[0].toDouble()), quint32(parts[1].toDouble()), parts[2].toString()};
}

QJsonArray records_json(const Replica &replica)
{
    QJsonArray records;
    for (const auto &[id, record] : replica)
        records.append(record_json(id, record));
    return records;
}

std::optional<SyncBatch> records_from(const QJsonArray &records)
{
    SyncBatch batch;
    batch.records.reserve(std::size_t(records.size()));
    for (const QJsonValue &value : records) {
        auto record = record_from(value.toObject());
        if (!record)
            return std::nullopt;
        batch.records.push_back(std::move(*record));
    }
    return batch;
}

QByteArray write_batch(const SyncBatch &batch)
{
    QJsonArray records;
    for (const auto &[id, record] : batch.records)
        records.append(record_json(id, record));
    return document(records);
}

QByteArray write_batch(const Replica &replica)
{
    return document(records_json(replica));
}

std::optional<SyncBatch> read_batch(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(text, &error);
    // A missing version reads as 0 and is refused. Missing records, though, read as an empty list
    // and give an empty batch, not a failure.
    if (error.error != QJsonParseError::NoError || !parsed.isObject()
        || parsed.object().value(QStringLiteral("v")).toInt() != format_version)
        return std::nullopt;
    return records_from(parsed.object().value(QStringLiteral("records")).toArray());
}
