/*
 * Turns each imported bookmark into a map with the keys url, title, folder and tags, in the order
 * of the input.
 */
#include "importing/bookmark_records.h"

#include "stores/bookmark_time.h"

#include <chrono>

QVariantList bookmark_records(const std::vector<ImportedBookmark> &bookmarks)
{
    QVariantList records;
    records.reserve(int(bookmarks.size()));
    for (const ImportedBookmark &bookmark : bookmarks) {
        QVariantMap record{{QStringLiteral("url"), bookmark.url},
                           {QStringLiteral("title"), bookmark.title},
                           {QStringLiteral("folder"), bookmark.folder},
                           {QStringLiteral("tags"), bookmark.tags.join(QLatin1Char(','))}};
        // An invalid date adds no "time" key, so the 1970 epoch never stands in for an unknown
        // time. A valid one goes through milliseconds since 1970.
        if (bookmark.added.isValid()) {
            const std::chrono::milliseconds since_epoch(bookmark.added.toMSecsSinceEpoch());
            record.insert(QStringLiteral("time"),
                          bookmark_time_text(std::chrono::system_clock::time_point(since_epoch)));
        }
        records.append(record);
    }
    return records;
}
