/*
 * Feeds a list of entries to the shared suggestions in steps, each run by its own zero-length
 * timer. The steps share ownership of the list, so it lives until the last one is done.
 */
#include "importing/suggestion_teaching.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

namespace {

constexpr std::size_t entries_per_step = 1000;

void teach_from(std::shared_ptr<std::vector<SuggestionEntry>> entries, std::size_t start)
{
    // 2500 entries take three steps: 0 to 1000, 1000 to 2000 and 2000 to 2500. The end is excluded
    // and becomes the next start.
    const std::size_t end = std::min(entries->size(), start + entries_per_step);
    shared_suggestions().add({entries->begin() + std::ptrdiff_t(start), entries->begin() + std::ptrdiff_t(end)});
    if (end < entries->size())
        QTimer::singleShot(0, QCoreApplication::instance(), [entries, end] { teach_from(entries, end); });
}

}  // namespace

void teach_suggestions(std::vector<SuggestionEntry> entries)
{
    if (entries.empty())
        return;
    auto shared = std::make_shared<std::vector<SuggestionEntry>>(std::move(entries));
    QTimer::singleShot(0, QCoreApplication::instance(), [shared] { teach_from(shared, 0); });
}
