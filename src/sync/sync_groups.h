#pragma once

#include "sync/sync_local.h"

// Which switch of the Sync page a kind of record belongs to.
SyncLocal::Group group_of(const QString &kind);
bool group_on(const SyncKinds &kinds, SyncLocal::Group group);
void switch_group(SyncKinds &kinds, SyncLocal::Group group, bool on);

inline bool in_group(const QString &kind, const SyncKinds &kinds)
{
    return group_on(kinds, group_of(kind));
}
