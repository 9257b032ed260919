// Chromium-family browsers keep bookmarks as JSON in "Bookmarks" (a tree
// under "roots") and history in the SQLite file "History" (addresses in
// urls, visits in visits). Times are microseconds since 1601.
#include "importing/profile_reading.h"

#include "importing/browser_time.h"
#include "importing/database_copy.h"
#include "importing/sql_rows.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QVariant>

namespace {

constexpr qint64 bookmarks_file_max_bytes = 64 * 1024 * 1024;

// The built-in folders first, in the order the browser shows them.
const QStringList root_order{QStringLiteral("bookmark_bar"), QStringLiteral("other"), QStringLiteral("synced")};

// An empty object and no value mean different things to the callers. A missing file gives empty
// roots and the import goes on; an unreadable, oversized or malformed file gives no value, sets
// the problem and ends the import.
std::optional<QJsonObject> bookmark_roots(const QString &file, QString *problem)
{
    QFile source(file);
    if (!source.exists())
        return QJsonObject();  // a profile without bookmarks
    if (!source.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("%1 could not be read: %2").arg(QDir::toNativeSeparators(file), source.errorString());
        return std::nullopt;
    }
    // Checked before readAll(), so an oversized file is not loaded into memory.
    if (source.size() > bookmarks_file_max_bytes) {
        *problem = QStringLiteral("%1 is larger than any bookmark file.").arg(QDir::toNativeSeparators(file));
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(source.readAll(), &error);
    const QJsonValue roots = document.object().value(QStringLiteral("roots"));
    // After a parse failure the document is empty and has no roots either, so the message looks at
    // the parse error first and blames missing roots only for valid JSON.
    if (error.error != QJsonParseError::NoError || !roots.isObject()) {
        *problem = QStringLiteral("%1 is damaged or not a bookmark file (%2).")
                       .arg(QDir::toNativeSeparators(file),
                            error.error != QJsonParseError::NoError ? error.errorString()
                                                                    : QStringLiteral("it has no bookmark roots"));
        return std::nullopt;
    }
    return roots.toObject();
}

// A node still to be visited, with the names of the folders above it, outermost first.
struct Walk
{
    QJsonValue node;
    QStringList folders;
};

// The bookmarks of the tree, folder by folder; nodes of unexpected shape
// are counted as skipped.
void collect(const QJsonObject &roots, ImportedData &data)
{
    // The known roots keep their fixed order, and other keys follow in the order keys() gives. A
    // root that is not an object has no type below and counts as skipped.
    QStringList keys = root_order;
    for (const QString &key : roots.keys()) {
        if (!keys.contains(key))
            keys << key;
    }
    // An explicit stack takes the place of recursion, so a deeply nested file cannot exhaust the
    // call stack. Nodes are pushed backwards to come off in file order: children A, B, C go in as
    // C, B, A, and when A is a folder its contents are handled before B.
    std::vector<Walk> pending;
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        if (roots.contains(*key))
            pending.push_back({roots.value(*key), {}});
    }
    while (!pending.empty()) {
        const Walk at = std::move(pending.back());
        pending.pop_back();
        const QJsonObject node = at.node.toObject();
        const QString type = node.value(QStringLiteral("type")).toString();
        const QString name = node.value(QStringLiteral("name")).toString();
        // The date is stored as text in the JSON. A missing or malformed one becomes 0, which
        // from_windows_microseconds turns into an invalid date.
        const qint64 added = node.value(QStringLiteral("date_added")).toString().toLongLong();
        if (type == QLatin1String("url")) {
            const QString url = node.value(QStringLiteral("url")).toString();
            if (!is_importable_address(url)) {
                ++data.skipped;
                continue;
            }
            data.bookmarks.push_back({url, name, at.folders.join(QLatin1Char('/')), {},
                                      from_windows_microseconds(added)});
        } else if (type == QLatin1String("folder") && node.value(QStringLiteral("children")).isArray()) {
            const QJsonArray children = node.value(QStringLiteral("children")).toArray();
            // At the depth limit the direct children count as skipped without being visited, so a
            // subfolder among them counts once, whatever it holds.
            if (at.folders.size() == imported_folder_max_depth) {
                data.skipped += children.size();
                continue;
            }
            // A root's own name becomes the first part of the path: a folder "Work" in a root
            // named "Bar" gives "Bar/Work".
            const QStringList folders = at.folders + QStringList{name};
            for (int i = children.size(); i > 0; --i)
                pending.push_back({children.at(i - 1), folders});
        } else {
            ++data.skipped;
        }
    }
}

// Gives one row for each visited address: three visits to a page become one row with the count 3
// and the latest time. The columns stand in the same order as in the Firefox query, as both feed
// visit_rows_into.
const char *const visit_rows = "SELECT u.url, u.title, COUNT(*), MAX(v.visit_time) "
                               "FROM visits v JOIN urls u ON u.id = v.url GROUP BY v.url";

// History is optional in a profile; without the file there is none.
bool read_history(const QString &folder, const QString &statement,
                  const std::function<void(const QSqlQuery &)> &take, QString *problem)
{
    const QString file = QDir(folder).filePath(QStringLiteral("History"));
    if (!QFile::exists(file))
        return true;
    // The copy lives until the function returns, so its connection and temporary files last for
    // the whole query. The && keeps database() from being used after a failed open().
    DatabaseCopy copy(file);
    return copy.open(problem) && each_row(copy.database(), file, statement, take, problem);
}

}  // namespace

// Collects the bookmarks just as an import would and counts the result, so skipped nodes are left
// out and the number agrees with what read_chromium_profile delivers for the same file.
std::optional<ProfileContents> count_chromium_profile(const QString &folder, QString *problem)
{
    const auto roots = bookmark_roots(QDir(folder).filePath(QStringLiteral("Bookmarks")), problem);
    if (!roots)
        return std::nullopt;
    ImportedData bookmarks;
    collect(*roots, bookmarks);
    ProfileContents contents;
    contents.bookmarks = int(bookmarks.bookmarks.size());
    // Counts addresses, not visits: five visits to one page add one. Without a History file the
    // callback does not run.
    if (!read_history(folder, QStringLiteral("SELECT COUNT(DISTINCT url) FROM visits"),
                      [&contents](const QSqlQuery &row) { contents.history = row.value(0).toInt(); }, problem))
        return std::nullopt;
    return contents;
}

// A kind that was not asked for is not read, so damage in its file does no harm. A failure in a
// requested kind returns nothing, even when bookmarks were already collected.
std::optional<ImportedData> read_chromium_profile(const QString &folder, ImportKinds kinds, QString *problem)
{
    ImportedData data;
    if (kinds.bookmarks) {
        const auto roots = bookmark_roots(QDir(folder).filePath(QStringLiteral("Bookmarks")), problem);
        if (!roots)
            return std::nullopt;
        collect(*roots, data);
    }
    if (kinds.history) {
        if (!read_history(folder, QLatin1String(visit_rows), visit_rows_into(data, &from_windows_microseconds), problem))
            return std::nullopt;
    }
    return data;
}
