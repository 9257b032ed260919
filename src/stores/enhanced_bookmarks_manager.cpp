/*
 * Keeps the bookmark records as one list in the settings. A changing method takes the lock from
 * changes(), loads the list with get_bookmarks, edits that copy and writes it back whole with
 * store; the reading methods take no lock. Export and import go through the JSON functions, and
 * the clock given to the constructor supplies the time of a bookmark saved by add_bookmark.
 */
#include "stores/enhanced_bookmarks_manager.h"

#include "settings/settings_stores.h"
#include "stores/bookmark_json.h"
#include "stores/bookmark_time.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace {

// Gives an empty string for a missing member and for a map or list; a number comes out as its
// digits.
QString member(const QVariant &record, const char *name)
{
    return record.toMap().value(QLatin1String(name)).toString();
}

QStringList sorted_distinct(QSet<QString> values)
{
    QStringList list(values.begin(), values.end());
    std::sort(list.begin(), list.end());  // by character code: capitals first
    return list;
}

// Every change reads, changes and writes the whole list. An import adds its
// records on a thread of its own; this keeps its change and the windows'
// from interleaving.
QMutex &changes()
{
    // One lock for the whole process, shared by all managers. It is not recursive: get_bookmarks
    // and store must not take it, since changing methods call them while holding it.
    static QMutex lock;
    return lock;
}

QSet<QString> urls_of(const QVariantList &records)
{
    QSet<QString> urls;
    for (const QVariant &record : records)
        urls.insert(member(record, "url"));
    return urls;
}

}  // namespace

EnhancedBookmarksManager::EnhancedBookmarksManager(Clock clock)
    : clock(std::move(clock))
{
}

// Defined here because the header only declares QSettings, and unique_ptr needs the full type to
// delete it.
EnhancedBookmarksManager::~EnhancedBookmarksManager() = default;

QSettings &EnhancedBookmarksManager::settings() const
{
    // Nothing guards this first opening, so a manager must not be shared between threads.
    if (!opened)
        opened = stores::open(stores::bookmarks);
    return *opened;
}

void EnhancedBookmarksManager::store(const QVariantList &records)
{
    settings().setValue(keys::bookmark_list, records);
}

void EnhancedBookmarksManager::add_bookmark(const QString &url, const QString &title, const QString &folder,
                                            const QString &tags)
{
    const QMutexLocker lock(&changes());
    QVariantList records = get_bookmarks();
    const QString now = bookmark_time_text(clock());
    const auto existing = std::find_if(records.begin(), records.end(),
                                       [&url](const QVariant &record) { return member(record, "url") == url; });
    // A stored record keeps any other members an import brought in.
    QVariantMap record = existing != records.end() ? existing->toMap() : QVariantMap{{QStringLiteral("url"), url}};
    // All four members are overwritten, so an empty folder or tags argument clears the stored one.
    record.insert(QStringLiteral("title"), title);
    record.insert(QStringLiteral("folder"), folder);
    record.insert(QStringLiteral("tags"), tags);
    record.insert(QStringLiteral("time"), now);
    if (existing != records.end())
        *existing = record;
    else
        records.append(record);
    store(records);
}

QVariantList EnhancedBookmarksManager::get_bookmarks(const QString &folder, const QString &tag) const
{
    const QVariantList records = settings().value(keys::bookmark_list).toList();
    QVariantList kept;
    for (const QVariant &record : records) {
        if (!folder.isEmpty() && member(record, "folder") != folder)
            continue;
        // Tags "a, b" split into "a" and " b", so the filter "a" matches and "b" does not.
        if (!tag.isEmpty() && !member(record, "tags").split(QLatin1Char(',')).contains(tag))
            continue;
        kept.append(record);
    }
    return kept;
}

QStringList EnhancedBookmarksManager::get_folders() const
{
    QSet<QString> folders;
    for (const QVariant &record : get_bookmarks()) {
        const QString folder = member(record, "folder");
        if (!folder.isEmpty())
            folders.insert(folder);
    }
    return sorted_distinct(folders);
}

QStringList EnhancedBookmarksManager::get_tags() const
{
    QSet<QString> tags;
    for (const QVariant &record : get_bookmarks()) {
        for (const QString &piece : member(record, "tags").split(QLatin1Char(','))) {
            // "news, ,news" gives just one tag: the blank piece is dropped and the set merges the
            // rest.
            const QString tag = piece.trimmed();
            if (!tag.isEmpty())
                tags.insert(tag);
        }
    }
    return sorted_distinct(tags);
}

void EnhancedBookmarksManager::remove_bookmark(const QString &url)
{
    const QMutexLocker lock(&changes());
    QVariantList records = get_bookmarks();
    // By the address as the Bookmarks window shows it, so that a record an
    // older import brought in with an address that is not text goes too.
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [&url](const QVariant &record) {
                                     return bookmark_member_text(record.toMap().value(QStringLiteral("url"))) == url;
                                 }),
                  records.end());
    store(records);
}

bool EnhancedBookmarksManager::export_bookmarks(const QString &path, QString *error) const
{
    QSaveFile file(path);
    const QByteArray text = bookmarks_to_json(get_bookmarks());
    // A short write or a failed commit counts as failure. Without a commit QSaveFile drops what
    // was written and the old file at `path` stays.
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool EnhancedBookmarksManager::import_bookmarks(const QString &path, int *skipped)
{
    if (skipped)
        *skipped = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > bookmark_import_max_bytes)
        return false;
    // One byte beyond the limit, so that a file that grew after the size test is refused by
    // bookmarks_from_json instead of being cut off.
    const auto imported = bookmarks_from_json(file.read(bookmark_import_max_bytes + 1));
    if (!imported)
        return false;
    // Taken only after reading and parsing, so that a large file does not hold up other changes.
    const QMutexLocker lock(&changes());
    QVariantList records = get_bookmarks();
    // Not extended in the loop: two records in the file that share a new address are both
    // appended, unlike in add_new_records.
    const QSet<QString> stored = urls_of(records);
    for (const QVariant &record : *imported) {
        // An address that is not text could be neither opened nor told apart.
        if (record.toMap().value(QStringLiteral("url")).userType() != QMetaType::QString) {
            if (skipped)
                ++*skipped;
            continue;
        }
        if (!stored.contains(member(record, "url")))
            records.append(record);
    }
    store(records);
    return true;
}

int EnhancedBookmarksManager::add_new_records(const QVariantList &new_records)
{
    const QMutexLocker lock(&changes());
    QVariantList records = get_bookmarks();
    // Grows with each appended record: if a is stored, incoming a, b, b appends b once and returns
    // 1.
    QSet<QString> stored = urls_of(records);
    int added = 0;
    for (const QVariant &record : new_records) {
        if (stored.contains(member(record, "url")))
            continue;
        stored.insert(member(record, "url"));
        records.append(record);
        ++added;
    }
    if (added)
        store(records);
    return added;
}

void EnhancedBookmarksManager::apply_changes(const QList<QVariantMap> &changed, const QStringList &removed)
{
    const QMutexLocker lock(&changes());
    QVariantList records = get_bookmarks();
    // Removal comes before the changes, so an address in both lists loses its old members and the
    // change is appended as a new record.
    const QSet<QString> gone(removed.begin(), removed.end());
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [&gone](const QVariant &record) { return gone.contains(member(record, "url")); }),
                  records.end());
    for (const QVariantMap &change : changed) {
        const QString url = change.value(QStringLiteral("url")).toString();
        // Looked up anew for each change, since a later one may name a record just appended.
        const auto existing = std::find_if(records.begin(), records.end(),
                                           [&url](const QVariant &record) { return member(record, "url") == url; });
        if (existing == records.end()) {
            records.append(change);
            continue;
        }
        // The change is laid over the stored record: {url a, title T, tags x} changed by {url a,
        // title U} keeps tags x.
        QVariantMap record = existing->toMap();
        for (auto it = change.begin(); it != change.end(); ++it)
            record.insert(it.key(), it.value());
        *existing = record;
    }
    store(records);
}
