#pragma once

#include "sync/sync_local.h"

// The user's own stores: the bookmark list, the history file, saved logins
// with their "never" sites, and the session's open tabs. Made and used on
// the sync's thread, with connections of its own.
class ProfileRecords : public SyncLocal
{
public:
    QByteArray fingerprint(Group group) const override;
    std::optional<std::vector<LocalRecord>> read(const SyncKinds &kinds, QString *problem) override;
    bool apply(const std::vector<LocalRecord> &upserts, const std::vector<LocalRecord> &removals,
               QString *problem) override;
};

// A login's key: site and user name, which may both hold any character
// but a line break.
QString synced_login_key(const QString &url, const QString &username);
