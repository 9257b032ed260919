#pragma once

#include "sync/sync_record.h"

#include <QByteArray>
#include <QJsonArray>

#include <optional>
#include <vector>

// The plain text of a sync file before it is sealed: records with their ids.
struct SyncBatch
{
    std::vector<std::pair<QByteArray, SyncRecord>> records;
};

QByteArray write_batch(const SyncBatch &batch);
QByteArray write_batch(const Replica &replica);
// Nothing when the text is not a batch this program wrote.
std::optional<SyncBatch> read_batch(const QByteArray &text);

QJsonArray records_json(const Replica &replica);
std::optional<SyncBatch> records_from(const QJsonArray &records);
QJsonArray stamp_json(const Stamp &stamp);
std::optional<Stamp> stamp_from(const QJsonValue &value);
