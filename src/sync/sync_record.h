#pragma once

#include "sync/hybrid_clock.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <map>
#include <unordered_map>

// One synced thing (a bookmark, a visited address, a login, a site never to
// save logins for, one machine's open tabs) as every machine keeps it: each
// field with the stamp of its last write, and the stamp of its last deletion.
// Merging takes the later stamp of each, so machines that have read the same
// changes hold the same records, in whatever order they read them, and a
// copy older than a deletion cannot bring the record back.
struct SyncRecord
{
    struct Field
    {
        QJsonValue value;
        Stamp stamp;
    };

    QString kind;
    QString key;  // what identifies it locally: an address, a site and user name…
    std::map<QString, Field> fields;
    Stamp deleted;

    // Written to since its last deletion.
    bool alive() const;
    // Takes in another copy of the same record.
    void merge(const SyncRecord &other);
    // The latest stamp in it.
    Stamp newest() const;
    QJsonValue value(const QString &field) const;
};

// Records by their id, the keyed hash of kind and key.
using Replica = std::unordered_map<QByteArray, SyncRecord>;

void merge_into(Replica &replica, const QByteArray &id, const SyncRecord &record);

namespace sync_kinds {
inline const QString bookmark = QStringLiteral("bookmark");
inline const QString visit = QStringLiteral("visit");
inline const QString login = QStringLiteral("login");
inline const QString never_save = QStringLiteral("never_save");
inline const QString tabs = QStringLiteral("tabs");
}  // namespace sync_kinds
