#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

// One thing this machine holds, as plain values: the fields of its kind.
struct LocalRecord
{
    QString kind;
    QString key;
    QJsonObject values;
    // Held here but not readable now (a login whose password does not open):
    // neither sent nor taken for deleted.
    bool unreadable = false;
};

using LocalById = std::unordered_map<QByteArray, LocalRecord>;

// Several groups' records seen as one, without copying them together.
struct LocalView
{
    std::vector<const LocalById *> parts;

    const LocalRecord *find(const QByteArray &id) const
    {
        for (const LocalById *part : parts) {
            const auto found = part->find(id);
            if (found != part->end())
                return &found->second;
        }
        return nullptr;
    }
};

// What is synced, and from when on for history ("YYYY-MM-DD HH:MM:SS", UTC).
struct SyncKinds
{
    bool bookmarks = true;
    bool history = true;
    bool tabs = true;
    bool logins = true;
    QString history_since;
};

// This machine's stores as the sync sees them.
class SyncLocal
{
public:
    // The stores read together: bookmarks; history; logins with their
    // "never" sites; open tabs.
    enum class Group { bookmarks, history, logins, tabs };
    static constexpr Group groups[] = {Group::bookmarks, Group::history, Group::logins, Group::tabs};

    virtual ~SyncLocal() = default;
    // Changes whenever the group's stores change (their files' times and
    // sizes), so an unchanged group need not be read again. Empty: unknown,
    // read it every time.
    virtual QByteArray fingerprint(Group group) const = 0;
    // Everything of the kinds switched on; this machine's open tabs as one
    // record of kind "tabs" with the field "tabs". Nothing, with the reason,
    // when a store cannot be read.
    virtual std::optional<std::vector<LocalRecord>> read(const SyncKinds &kinds, QString *problem) = 0;
    // Writes `upserts` and deletes `removals` (never of kind "tabs").
    virtual bool apply(const std::vector<LocalRecord> &upserts, const std::vector<LocalRecord> &removals,
                       QString *problem) = 0;
};
