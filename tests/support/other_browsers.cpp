/*
 * Builds browser profiles on disk from one neutral description, OtherProfile, so that a test can
 * read them as if another browser had left them. The Firefox writer puts bookmarks and visits into
 * one SQLite database; the Chromium writer puts bookmarks into a JSON tree and visits into a
 * database. Both turn a bookmark's folder list into joined paths, which serve as keys for finding
 * or making each folder once. Database rows go through Sql, which holds one transaction open for
 * its lifetime, so they are committed when the writer returns.
 */
#include "support/other_browsers.h"

#include "support/files.h"

#include <QAtomicInt>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace testsupport {

namespace {

// Seconds from the start of 1601, where Windows time begins, to the start of 1970.
constexpr qint64 windows_epoch_offset = 11644473600LL;

// Runs statements with values bound in order; warns on any failure.
class Sql
{
public:
    // The counter gives each object its own connection name; adding a second connection under a
    // name in use would replace the first.
    explicit Sql(const QString &path)
        : name(QStringLiteral("other-browser-%1").arg(counter.fetchAndAddRelaxed(1)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            qWarning() << "cannot write" << path << db.lastError().text();
        // The statements that follow share this transaction, which saves a disk sync per row.
        // Other connections see the rows after the destructor's commit.
        db.transaction();
    }
    ~Sql()
    {
        {
            // The inner scope destroys this handle before removeDatabase() runs; Qt warns that the
            // connection is still in use if a handle is left.
            QSqlDatabase db = QSqlDatabase::database(name);
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    qint64 run(const QString &statement, const QVariantList &values = {})
    {
        QSqlQuery query(QSqlDatabase::database(name));
        query.prepare(statement);
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec())
            qWarning() << statement << query.lastError().text();
        // Callers use the new row's id to link rows, as a parent folder, a place or an address.
        // After a CREATE TABLE the result is ignored.
        return query.lastInsertId().toLongLong();
    }

private:
    static inline QAtomicInt counter;
    const QString name;
};

// Gives the map key of a folder: {"A", "B"} becomes "A/B", and an empty list becomes the empty key
// under which both writers keep the top folder.
QString folder_path(const QStringList &folders)
{
    return folders.join(QLatin1Char('/'));
}

}  // namespace

QString write_firefox_profile(const QString &home, const QString &name, const OtherProfile &profile)
{
    const QDir base(QDir(home).filePath(QStringLiteral(".mozilla/firefox")));
    const QString folder = QStringLiteral("x1y2z3.") + name;
    // This makes the parent folders too. They must exist before the writes below, since SQLite
    // creates a missing file but not a missing folder.
    base.mkpath(folder);
    // Path is relative to the folder of profiles.ini, as IsRelative=1 says: the name "work" gives
    // "x1y2z3.work".
    write_file(base.filePath(QStringLiteral("profiles.ini")),
               QStringLiteral("[General]\nStartWithLastProfile=1\n\n[Profile0]\nName=%1\nIsRelative=1\nPath=%2\n"
                              "Default=1\n").arg(name, folder).toUtf8());
    const QString path = QDir(base.filePath(folder)).filePath(QStringLiteral("places.sqlite"));
    Sql sql(path);
    sql.run(QStringLiteral("CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, "
                           "rev_host LONGVARCHAR, visit_count INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0 NOT NULL, "
                           "typed INTEGER DEFAULT 0 NOT NULL, frecency INTEGER DEFAULT -1 NOT NULL, "
                           "last_visit_date INTEGER, guid TEXT, foreign_count INTEGER DEFAULT 0 NOT NULL, "
                           "url_hash INTEGER DEFAULT 0 NOT NULL)"));
    sql.run(QStringLiteral("CREATE TABLE moz_historyvisits (id INTEGER PRIMARY KEY, from_visit INTEGER, "
                           "place_id INTEGER, visit_date INTEGER, visit_type INTEGER, session INTEGER, "
                           "source INTEGER DEFAULT 0 NOT NULL, triggeringPlaceId INTEGER)"));
    sql.run(QStringLiteral("CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT "
                           "NULL, parent INTEGER, position INTEGER, title LONGVARCHAR, keyword_id INTEGER, "
                           "folder_type TEXT, dateAdded INTEGER, lastModified INTEGER, guid TEXT, "
                           "syncStatus INTEGER NOT NULL DEFAULT 0, syncChangeCounter INTEGER NOT NULL DEFAULT 1)"));
    // Adds a folder row, type 2, and gives its id. The position is the number of rows already
    // under that parent, so siblings get 0, 1, 2 in the order they are added. The parent is bound
    // twice because the statement has two marks for it.
    const auto folder_row = [&sql](qint64 parent, const QString &title, const QString &guid) {
        return sql.run(QStringLiteral("INSERT INTO moz_bookmarks (type, parent, position, title, guid, dateAdded) "
                                      "VALUES (2, ?, (SELECT COUNT(*) FROM moz_bookmarks WHERE parent = ?), ?, ?, 1)"),
                       {parent, parent, title, guid});
    };
    // The root and its fixed folders come first, in a new table, so the root gets id 1 and its
    // children positions 0 to 3. The toolbar and tags ids are kept as parents for the rows below.
    const qint64 root = folder_row(0, QString(), QStringLiteral("root________"));
    folder_row(root, QStringLiteral("menu"), QStringLiteral("menu________"));
    const qint64 toolbar = folder_row(root, QStringLiteral("toolbar"), QStringLiteral("toolbar_____"));
    const qint64 tags = folder_row(root, QStringLiteral("tags"), QStringLiteral("tags________"));
    folder_row(root, QStringLiteral("unfiled"), QStringLiteral("unfiled_____"));
    QHash<QString, qint64> places;
    // Gives the id of the address's row and adds the row on first use. A bookmark and a visit of
    // the same address therefore share one place, which keeps the title it was first given.
    const auto place = [&](const QString &url, const QString &title) {
        if (!places.contains(url))
            places[url] = sql.run(QStringLiteral("INSERT INTO moz_places (url, title, guid) VALUES (?, ?, ?)"),
                                  {url, title, QStringLiteral("g%1").arg(places.size())});
        return places[url];
    };
    // Adds a bookmark row, type 1, that points to its place through fk. Times go from seconds to
    // microseconds: 1700000000 is stored as 1700000000000000.
    const auto bookmark_row = [&sql](qint64 parent, qint64 fk, const QString &title, qint64 added) {
        sql.run(QStringLiteral("INSERT INTO moz_bookmarks (type, fk, parent, position, title, dateAdded) "
                               "VALUES (1, ?, ?, (SELECT COUNT(*) FROM moz_bookmarks WHERE parent = ?), ?, ?)"),
                {fk, parent, parent, title, added * 1000000});
    };
    // The empty path stands for the toolbar, so a bookmark without folders lands there, and so do
    // first-level folders.
    QHash<QString, qint64> folders{{QString(), toolbar}};
    QHash<QString, qint64> tag_folders;
    for (const OtherBookmark &bookmark : profile.bookmarks) {
        // Goes from the top down, so each parent has an id before its child needs it. For {"A",
        // "B"}, depth 1 makes "A" under the toolbar and depth 2 makes "A/B" under "A"; later
        // bookmarks in either folder reuse them.
        for (int depth = 1; depth <= bookmark.folders.size(); ++depth) {
            const QString path = folder_path(bookmark.folders.mid(0, depth));
            if (!folders.contains(path))
                folders[path] = folder_row(folders[folder_path(bookmark.folders.mid(0, depth - 1))],
                                           bookmark.folders[depth - 1], QString());
        }
        const qint64 fk = place(bookmark.url, bookmark.title);
        bookmark_row(folders[folder_path(bookmark.folders)], fk, bookmark.title, bookmark.added);
        // A tag is a folder under tags, holding an untitled bookmark row for the same place. A
        // bookmark with two tags thus gives three rows with one fk.
        for (const QString &tag : bookmark.tags) {
            if (!tag_folders.contains(tag))
                tag_folders[tag] = folder_row(tags, tag, QString());
            bookmark_row(tag_folders[tag], fk, QString(), bookmark.added);
        }
    }
    // One row per time. An entry without times still adds its place, and visit_count in moz_places
    // stays at its default of 0.
    for (const OtherVisit &visit : profile.visits) {
        const qint64 id = place(visit.url, visit.title);
        for (qint64 time : visit.times)
            sql.run(QStringLiteral("INSERT INTO moz_historyvisits (place_id, visit_date, visit_type) VALUES (?, ?, 1)"),
                    {id, time * 1000000});
    }
    return path;
}

QString write_chromium_profile(const QString &home, const QString &name, const OtherProfile &profile)
{
    const QDir base(QDir(home).filePath(QStringLiteral(".config/chromium")));
    base.mkpath(QStringLiteral("Default"));
    // The key is the profile's folder name and the inner name is the one shown to people, so
    // `name` does not change where the files go.
    const QJsonObject names{{QStringLiteral("Default"), QJsonObject{{QStringLiteral("name"), name}}}};
    write_file(base.filePath(QStringLiteral("Local State")),
               QJsonDocument(QJsonObject{{QStringLiteral("profile"),
                                          QJsonObject{{QStringLiteral("info_cache"), names}}}}).toJson());
    const QDir folder(base.filePath(QStringLiteral("Default")));

    // Moves the start to 1601 before scaling to microseconds: 1700000000 becomes
    // 13344473600000000.
    const auto windows_time = [](qint64 seconds) { return (seconds + windows_epoch_offset) * 1000000; };
    // The children start empty and are replaced once the folder's items are known; "other" and
    // "synced" below stay empty.
    const auto folder_node = [](const QString &title) {
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("folder")}, {QStringLiteral("name"), title},
                           {QStringLiteral("date_added"), QStringLiteral("13300000000000000")},
                           {QStringLiteral("children"), QJsonArray()}};
    };
    // Folders as a tree of objects, filled in from the leaves up at the end.
    struct Folder
    {
        QJsonObject node;
        std::vector<std::pair<QString, QJsonObject>> items;  // subfolder path, or a bookmark
    };
    // The order of std::map matters: a path sorts before longer paths that begin with it, and the
    // reverse walk below relies on that.
    std::map<QString, Folder> tree;
    tree[QString()] = {folder_node(QStringLiteral("Bookmarks bar")), {}};
    for (const OtherBookmark &bookmark : profile.bookmarks) {
        for (int depth = 1; depth <= bookmark.folders.size(); ++depth) {
            const QString path = folder_path(bookmark.folders.mid(0, depth));
            if (!tree.count(path)) {
                tree[path] = {folder_node(bookmark.folders[depth - 1]), {}};
                // The parent holds just the subfolder's path for now, because that node is not
                // filled yet. Its place in the list keeps the order in which folders and bookmarks
                // were first met.
                tree[folder_path(bookmark.folders.mid(0, depth - 1))].items.push_back({path, {}});
            }
        }
        // An empty path marks the item as a bookmark. This cannot be confused with the top folder,
        // which is never an item of another folder.
        tree[folder_path(bookmark.folders)].items.push_back(
            {QString(), QJsonObject{{QStringLiteral("type"), QStringLiteral("url")},
                                    {QStringLiteral("name"), bookmark.title},
                                    {QStringLiteral("url"), bookmark.url},
                                    {QStringLiteral("date_added"), QString::number(windows_time(bookmark.added))}}});
    }
    // Longer paths first: a folder is complete before its parent takes it.
    for (auto folder_entry = tree.rbegin(); folder_entry != tree.rend(); ++folder_entry) {
        // With the keys "", "A", "A/B" and "C" the walk goes "C", "A/B", "A", "". JSON objects are
        // copied by value, so a child filled after its parent had taken it would appear empty
        // there.
        QJsonArray children;
        for (const auto &[path, node] : folder_entry->second.items)
            children.append(path.isEmpty() ? node : tree[path].node);
        folder_entry->second.node.insert(QStringLiteral("children"), children);
    }
    const QJsonObject roots{{QStringLiteral("bookmark_bar"), tree[QString()].node},
                            {QStringLiteral("other"), folder_node(QStringLiteral("Other bookmarks"))},
                            {QStringLiteral("synced"), folder_node(QStringLiteral("Mobile bookmarks"))}};
    write_file(folder.filePath(QStringLiteral("Bookmarks")),
               QJsonDocument(QJsonObject{{QStringLiteral("checksum"), QString()},
                                         {QStringLiteral("roots"), roots},
                                         {QStringLiteral("version"), 1}}).toJson());

    // The "Default" folder made above must exist by now. The rows are committed when this object
    // goes out of scope at the return.
    Sql sql(folder.filePath(QStringLiteral("History")));
    sql.run(QStringLiteral("CREATE TABLE urls (id INTEGER PRIMARY KEY AUTOINCREMENT, url LONGVARCHAR, "
                           "title LONGVARCHAR, visit_count INTEGER DEFAULT 0 NOT NULL, typed_count INTEGER "
                           "DEFAULT 0 NOT NULL, last_visit_time INTEGER NOT NULL, hidden INTEGER DEFAULT 0 NOT NULL)"));
    sql.run(QStringLiteral("CREATE TABLE visits (id INTEGER PRIMARY KEY, url INTEGER NOT NULL, visit_time INTEGER "
                           "NOT NULL, from_visit INTEGER, transition INTEGER DEFAULT 0 NOT NULL, segment_id INTEGER, "
                           "visit_duration INTEGER DEFAULT 0 NOT NULL)"));
    for (const OtherVisit &visit : profile.visits) {
        // The times may come in any order, so the latest is searched for. Without times the count
        // is 0 and the last visit is 1970 in Windows time.
        const qint64 last = visit.times.empty() ? 0 : *std::max_element(visit.times.begin(), visit.times.end());
        // Each entry gets its own row here, even when two share an address, unlike the places of
        // the Firefox writer.
        const qint64 id = sql.run(QStringLiteral("INSERT INTO urls (url, title, visit_count, last_visit_time) "
                                                 "VALUES (?, ?, ?, ?)"),
                                  {visit.url, visit.title, int(visit.times.size()), windows_time(last)});
        // The url column of visits holds the id of the urls row, not the address.
        for (qint64 time : visit.times)
            sql.run(QStringLiteral("INSERT INTO visits (url, visit_time) VALUES (?, ?)"), {id, windows_time(time)});
    }
    return folder.path();
}

}  // namespace testsupport
