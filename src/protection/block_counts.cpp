#include "protection/block_counts.h"

namespace {

// Pages long closed are not asked about again; the counts of a long
// browsing session must not pile up.
constexpr int pages_kept = 500;

}  // namespace

BlockCounts &BlockCounts::instance()
{
    static BlockCounts *counts = new BlockCounts;
    return *counts;
}

QUrl BlockCounts::key(const QUrl &page)
{
    return page.adjusted(QUrl::RemoveFragment);
}

void BlockCounts::page_loading(const QUrl &page)
{
    if (counts_.size() >= pages_kept)
        counts_.clear();
    counts_.insert(key(page), 0);
    emit counted(key(page));
}

void BlockCounts::blocked_for(const QUrl &page)
{
    if (page.isEmpty())
        return;
    ++counts_[key(page)];
    emit counted(key(page));
}
