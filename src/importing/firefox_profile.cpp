// Firefox keeps bookmarks and history in places.sqlite: addresses in
// moz_places, visits in moz_historyvisits, the bookmark tree in moz_bookmarks
// (tags are folders under the tags root holding a bookmark of each tagged
// address). Times are microseconds since 1970.
#include "importing/profile_reading.h"

#include "importing/browser_time.h"
#include "importing/database_copy.h"
#include "importing/sql_rows.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

namespace {

constexpr int bookmark_type = 1;
constexpr int folder_type = 2;

// Built-in folders go by fixed identifiers; their stored titles are internal.
const QHash<QString, QString> &root_names()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("menu________"), QStringLiteral("Bookmarks Menu")},
        {QStringLiteral("toolbar_____"), QStringLiteral("Bookmarks Toolbar")},
        {QStringLiteral("unfiled_____"), QStringLiteral("Other Bookmarks")},
        {QStringLiteral("mobile______"), QStringLiteral("Mobile Bookmarks")},
    };
    return names;
}

const QString tags_root = QStringLiteral("tags________");

// One row of moz_bookmarks with its address. The url is empty where no moz_places row matches, as
// for folders.
struct Entry
{
    qint64 id;
    int type;
    QString title;
    QString guid;
    QString url;
    qint64 added;
};

// The LEFT JOIN keeps folders, which have no address and would drop out of a plain join. Sorting
// by position matters because read() just appends: it is what puts each folder's entries in
// display order.
const char *const bookmark_rows = "SELECT b.id, b.type, b.parent, b.title, b.guid, p.url, b.dateAdded "
                                  "FROM moz_bookmarks b LEFT JOIN moz_places p ON p.id = b.fk "
                                  "ORDER BY b.parent, b.position";

// The bookmark table held in memory: `roots` has the topmost rows, `children` maps a folder's id
// to the rows directly inside it. read() fills both and has to run first; the other methods only
// look things up, so they need no database.
class Tree
{
public:
    bool read(const QSqlDatabase &db, const QString &file, QString *problem)
    {
        return each_row(db, file, QLatin1String(bookmark_rows), [this](const QSqlQuery &row) {
            const qint64 parent = row.value(2).toLongLong();
            Entry entry{row.value(0).toLongLong(), row.value(1).toInt(), row.value(3).toString(),
                        row.value(4).toString(), row.value(5).toString(), row.value(6).toLongLong()};
            // Either sign makes a row a root. Other rows are filed under their parent's id without
            // checking that the parent exists, so a folder's contents may arrive before the folder
            // itself.
            if (parent == 0 || entry.guid == QLatin1String("root________"))
                roots.append(entry);
            else
                children[parent].append(entry);
        }, problem);
    }

    // Each address's tags: the titles of the tag folders holding it.
    QHash<QString, QStringList> tags() const
    {
        // Keyed by address: a tag folder "news" holding two addresses adds "news" to the list of
        // each. Folders without a title add nothing.
        QHash<QString, QStringList> found;
        for (const Entry &tag : folders_of(tags_root)) {
            for (const Entry &tagged : children.value(tag.id)) {
                if (tagged.type == bookmark_type && !tag.title.isEmpty())
                    found[tagged.url] << tag.title;
            }
        }
        return found;
    }

    // Every bookmark outside the tags, folder by folder in the tree's order.
    void collect(ImportedData &data) const
    {
        // Tags belong to the address, not to the bookmark row, so two bookmarks of one address
        // both get its full list.
        const QHash<QString, QStringList> tag_lists = tags();
        struct Walk
        {
            Entry entry;
            QStringList folders;
        };
        // A stack as in the Chromium reader, filled backwards so that entries come off in display
        // order and a folder's contents come before its next sibling.
        std::vector<Walk> pending;
        // The roots themselves are not visited, so their titles do not show up in folder paths.
        // The tags root is left out here, since walking it would import each tagged address again
        // as a bookmark in a folder named after the tag.
        for (const Entry &root : roots) {
            const QList<Entry> top = children.value(root.id);
            for (auto entry = top.rbegin(); entry != top.rend(); ++entry) {
                if (entry->guid != tags_root)
                    pending.push_back({*entry, {}});
            }
        }
        QSet<qint64> seen;  // a damaged file can make a folder its own ancestor
        while (!pending.empty()) {
            const Walk at = std::move(pending.back());
            pending.pop_back();
            if (seen.contains(at.entry.id))
                continue;
            seen.insert(at.entry.id);
            // Rows that are neither bookmark nor folder, such as separators, pass both branches
            // and are not counted as skipped.
            if (at.entry.type == bookmark_type) {
                if (!is_importable_address(at.entry.url)) {
                    ++data.skipped;
                    continue;
                }
                data.bookmarks.push_back({at.entry.url, at.entry.title, at.folders.join(QLatin1Char('/')),
                                          tag_lists.value(at.entry.url), from_unix_microseconds(at.entry.added)});
            } else if (at.entry.type == folder_type) {
                const QList<Entry> inside = children.value(at.entry.id);
                // The limit counts the folders above this one. Once it is reached, the direct
                // entries are counted as skipped and nothing below them is looked at.
                if (at.folders.size() == imported_folder_max_depth) {
                    data.skipped += inside.size();
                    continue;
                }
                // The fixed identifier wins over the stored title: "menu________" gives "Bookmarks
                // Menu" whatever its title says, while a folder of the user's own keeps its title.
                const QStringList folders = at.folders + QStringList{root_names().value(at.entry.guid, at.entry.title)};
                for (auto entry = inside.rbegin(); entry != inside.rend(); ++entry)
                    pending.push_back({*entry, folders});
            }
        }
    }

    // Counts rows straight from `children` without walking the tree or checking addresses. It can
    // therefore be higher than what collect() delivers, which skips addresses that cannot be
    // imported and folders nested too deep.
    int bookmark_count() const
    {
        int count = 0;
        QSet<qint64> tag_folders;
        for (const Entry &tag : folders_of(tags_root))
            tag_folders.insert(tag.id);
        // A bookmark with two tags has three rows, one in its own folder and one in each tag
        // folder. Passing over the tag folders leaves the one that counts.
        for (auto folder = children.begin(); folder != children.end(); ++folder) {
            if (tag_folders.contains(folder.key()))
                continue;
            for (const Entry &entry : *folder)
                count += entry.type == bookmark_type ? 1 : 0;
        }
        return count;
    }

private:
    // Returns what lies inside the folder with this identifier, looking for it only directly below
    // a root. Without such a folder the list is empty, so a file lacking the tags root simply has
    // no tags.
    QList<Entry> folders_of(const QString &guid) const
    {
        for (const Entry &root : roots) {
            for (const Entry &entry : children.value(root.id)) {
                if (entry.guid == guid)
                    return children.value(entry.id);
            }
        }
        return {};
    }

    QList<Entry> roots;
    QHash<qint64, QList<Entry>> children;
};

// One row for each visited address, with its number of visits and the latest one. Visits without a
// matching moz_places row drop out of the join.
const char *const visit_rows = "SELECT p.url, p.title, COUNT(*), MAX(v.visit_date) "
                               "FROM moz_historyvisits v JOIN moz_places p ON p.id = v.place_id "
                               "GROUP BY v.place_id";

}  // namespace

// Both counts come from the same copy, so they describe one state of the profile even while
// Firefox goes on writing.
std::optional<ProfileContents> count_firefox_profile(const QString &folder, QString *problem)
{
    const QString file = QDir(folder).filePath(QStringLiteral("places.sqlite"));
    DatabaseCopy copy(file);
    if (!copy.open(problem))
        return std::nullopt;
    ProfileContents contents;
    Tree tree;
    if (!tree.read(copy.database(), file, problem))
        return std::nullopt;
    contents.bookmarks = tree.bookmark_count();
    // Counts distinct addresses, so repeated visits to a page add one, matching the grouping of
    // visit_rows.
    const bool counted = each_row(
        copy.database(), file, QStringLiteral("SELECT COUNT(DISTINCT place_id) FROM moz_historyvisits"),
        [&contents](const QSqlQuery &row) { contents.history = row.value(0).toInt(); }, problem);
    return counted ? std::optional(contents) : std::nullopt;
}

// One copy serves both kinds, and the tree is built only when bookmarks are wanted. If the history
// query fails, bookmarks already collected are dropped, so the caller gets everything it asked for
// or nothing.
std::optional<ImportedData> read_firefox_profile(const QString &folder, ImportKinds kinds, QString *problem)
{
    const QString file = QDir(folder).filePath(QStringLiteral("places.sqlite"));
    DatabaseCopy copy(file);
    if (!copy.open(problem))
        return std::nullopt;
    ImportedData data;
    if (kinds.bookmarks) {
        Tree tree;
        if (!tree.read(copy.database(), file, problem))
            return std::nullopt;
        tree.collect(data);
    }
    if (kinds.history) {
        const bool read = each_row(copy.database(), file, QLatin1String(visit_rows),
                                   visit_rows_into(data, &from_unix_microseconds), problem);
        if (!read)
            return std::nullopt;
    }
    return data;
}
