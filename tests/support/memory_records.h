/*
 * Keeps a machine's records in a plain vector for sync to work on. Sync takes them through read
 * and changes them through apply, while a test can fill or inspect `held` directly and compare
 * machines by their holdings.
 */
#pragma once

#include "sync/sync_local.h"

#include <QJsonDocument>
#include <QStringList>

#include <algorithm>

namespace testsupport {

// A machine's stores held in memory: what it holds, and what sync writes.
class MemoryRecords : public SyncLocal
{
public:
    // The same empty value whatever is held, so it tells nothing about changes.
    QByteArray fingerprint(Group) const override { return {}; }
    // Gives all that is held, whichever kinds are asked for.
    std::optional<std::vector<LocalRecord>> read(const SyncKinds &, QString *) override { return held; }
    bool apply(const std::vector<LocalRecord> &upserts, const std::vector<LocalRecord> &removals, QString *) override
    {
        // Removals go first, so a record named in both lists ends up present. A removal that
        // matches nothing has no effect.
        for (const LocalRecord &gone : removals)
            held.erase(std::remove_if(held.begin(), held.end(), [&gone](const LocalRecord &record) {
                           return record.kind == gone.kind && record.key == gone.key;
                       }), held.end());
        for (const LocalRecord &record : upserts) {
            // Kind and key together identify a record; of two upserts for the same pair, the later
            // one stays.
            const auto found = std::find_if(held.begin(), held.end(), [&record](const LocalRecord &here) {
                return here.kind == record.kind && here.key == record.key;
            });
            if (found == held.end())
                held.push_back(record);
            else
                *found = record;
        }
        return true;
    }

    // Every record but the open tabs, as sorted text.
    QStringList holdings() const
    {
        QStringList all;
        for (const LocalRecord &record : held) {
            if (record.kind != QLatin1String("tabs"))
                all << record.kind + QLatin1Char(' ') + record.key + QLatin1Char(' ')
                           + QString::fromUtf8(QJsonDocument(record.values).toJson(QJsonDocument::Compact));
        }
        // Sorting makes the result independent of the order in which records arrived.
        all.sort();
        return all;
    }

    std::vector<LocalRecord> held;
};

}  // namespace testsupport
