/*
 * Ties record kinds to the groups of stores read together, and each group to its switch in
 * `SyncKinds`, so reading and filtering agree on what is on.
 */
#include "sync/sync_groups.h"

#include "sync/sync_record.h"

SyncLocal::Group group_of(const QString &kind)
{
    if (kind == sync_kinds::bookmark)
        return SyncLocal::Group::bookmarks;
    if (kind == sync_kinds::visit)
        return SyncLocal::Group::history;
    if (kind == sync_kinds::tabs)
        return SyncLocal::Group::tabs;
    // Logins and never-save sites share this group, and so would any kind not named above.
    return SyncLocal::Group::logins;
}

namespace {

bool &switch_of(SyncKinds &kinds, SyncLocal::Group group)
{
    switch (group) {
    case SyncLocal::Group::bookmarks:
        return kinds.bookmarks;
    case SyncLocal::Group::history:
        return kinds.history;
    case SyncLocal::Group::tabs:
        return kinds.tabs;
    case SyncLocal::Group::logins:
        break;
    }
    return kinds.logins;
}

}  // namespace

bool group_on(const SyncKinds &kinds, SyncLocal::Group group)
{
    // The cast lets one lookup serve reading and writing; the flag is only read here, so a const
    // object is never changed.
    return switch_of(const_cast<SyncKinds &>(kinds), group);
}

void switch_group(SyncKinds &kinds, SyncLocal::Group group, bool on)
{
    switch_of(kinds, group) = on;
}
