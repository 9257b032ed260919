/*
 * Merges copies of a record field by field, by stamp, and tells whether a record still exists.
 * Deletions are kept as a stamp, not by dropping the record.
 */
#include "sync/sync_record.h"

bool SyncRecord::alive() const
{
    for (const auto &entry : fields) {
        if (deleted < entry.second.stamp)
            return true;
    }
    return false;
}

// With a password stamped 5, a deletion 8 and a title 9, the password is erased and the title
// stays, so the record is alive. The deletion stamp is settled first because the last loop needs
// the later of the two. On equal stamps the field already here is kept.
void SyncRecord::merge(const SyncRecord &other)
{
    if (deleted < other.deleted)
        deleted = other.deleted;
    for (const auto &[name, field] : other.fields) {
        auto found = fields.find(name);
        if (found == fields.end())
            fields.emplace(name, field);
        else if (found->second.stamp < field.stamp)
            found->second = field;
    }
    // What a deletion covered is gone for good: a password deleted stays
    // out of every later copy.
    for (auto it = fields.begin(); it != fields.end();) {
        if (it->second.stamp < deleted)
            it = fields.erase(it);
        else
            ++it;
    }
}

Stamp SyncRecord::newest() const
{
    Stamp latest = deleted;
    for (const auto &entry : fields) {
        if (latest < entry.second.stamp)
            latest = entry.second.stamp;
    }
    return latest;
}

QJsonValue SyncRecord::value(const QString &field) const
{
    const auto found = fields.find(field);
    return found == fields.end() ? QJsonValue() : found->second.value;
}

void merge_into(Replica &replica, const QByteArray &id, const SyncRecord &record)
{
    auto found = replica.find(id);
    if (found == replica.end()) {
        SyncRecord copy;
        copy.kind = record.kind;
        copy.key = record.key;
        // Merging into an empty copy, instead of copying whole, also drops fields the record's own
        // deletion covers.
        copy.merge(record);
        replica.emplace(id, std::move(copy));
    } else {
        found->second.merge(record);
    }
}
