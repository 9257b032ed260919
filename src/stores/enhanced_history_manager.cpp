#include "stores/enhanced_history_manager.h"

#include "settings/data_locations.h"
#include "stores/stores_log.h"

#include <QAtomicInt>
#include <QDir>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// How long a use waits for another connection's lock before it gives up.
constexpr int busy_wait_ms = 5000;

// Each manager has a connection of its own; Qt names connections globally.
QString unique_connection_name()
{
    static QAtomicInt counter;
    return QStringLiteral("tarnel-history-%1").arg(counter.fetchAndAddRelaxed(1));
}

}  // namespace

QString default_database_path()
{
    const QString folder = app_data_folder();
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("browser_history.db"));
}

EnhancedHistoryManager::EnhancedHistoryManager(const QString &path)
    : db_path(path.isEmpty() ? default_database_path() : path)
    , connection_name(unique_connection_name())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_name);
    db.setDatabaseName(db_path);
    // Another window's or process's connection may hold the file briefly.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busy_wait_ms));
    if (!open())
        return;
    // A window makes its manager as it opens, and must not wait on another
    // program's lock: the first look waits for nothing, later uses try again.
    QSqlQuery wait(db);
    wait.exec(QStringLiteral("PRAGMA busy_timeout=0"));
    ready_for_writing();
    wait.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(busy_wait_ms));
}

bool EnhancedHistoryManager::open()
{
    QSqlDatabase db = connection();
    if (db.isOpen())
        return true;
    if (!db.open())
        return fail(QStringLiteral("open"), db.lastError());
    return true;
}

bool EnhancedHistoryManager::ready_for_writing()
{
    if (!open())
        return false;
    if (!tables_ready) {
        tables_ready = create_tables();
        if (tables_ready && wants_write_ahead_log)
            prefer_write_ahead_log();
    }
    return tables_ready;
}

EnhancedHistoryManager::~EnhancedHistoryManager()
{
    QSqlDatabase::database(connection_name, false).close();
    QSqlDatabase::removeDatabase(connection_name);
}

QSqlDatabase EnhancedHistoryManager::connection() const
{
    return QSqlDatabase::database(connection_name, false);
}

void EnhancedHistoryManager::prefer_write_ahead_log()
{
    wants_write_ahead_log = true;
    // Only a file that is this history's own is changed.
    if (!tables_ready)
        return;
    QSqlQuery query(connection());
    // In this mode a normal sync keeps the file whole after a crash.
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !query.exec(QStringLiteral("PRAGMA synchronous=NORMAL")))
        qCWarning(lcStores) << "history database" << db_path << "keeps its journal:" << query.lastError().text();
}

bool EnhancedHistoryManager::is_usable() const
{
    return tables_ready;
}

bool EnhancedHistoryManager::is_readable()
{
    if (!open())
        return false;
    QSqlQuery query(connection());
    return prepare(query, QStringLiteral("SELECT url, title, visit_time, visit_count FROM history LIMIT 1"),
                   "reading the history")
        && run(query, "reading the history");
}

QString EnhancedHistoryManager::last_error() const
{
    return error;
}

bool EnhancedHistoryManager::fail(const QString &what, const QSqlError &reason)
{
    error = reason.text();
    // SQLite's primary result code is the low byte of an extended one.
    switch (reason.nativeErrorCode().toInt() & 0xFF) {
    case 5:  // SQLITE_BUSY
    case 6:  // SQLITE_LOCKED
        problem = Problem::busy;
        break;
    case 8:  // SQLITE_READONLY
        problem = Problem::read_only;
        break;
    default:
        problem = Problem::other;
    }
    qCWarning(lcStores) << "history database" << db_path << what << "failed:" << error;
    return false;
}

// A statement SQLite refuses (a column missing from an older file) says so
// here, rather than as a count of values that do not fit it.
bool EnhancedHistoryManager::prepare(QSqlQuery &query, const QString &statement, const char *what)
{
    if (query.prepare(statement))
        return true;
    return fail(QLatin1String(what), query.lastError());
}

bool EnhancedHistoryManager::run(QSqlQuery &query, const char *what)
{
    if (query.exec()) {
        problem = Problem::none;
        return true;
    }
    return fail(QLatin1String(what), query.lastError());
}

bool EnhancedHistoryManager::create_tables()
{
    QSqlDatabase db = connection();
    QSqlQuery query(db);
    // The index on history(url) keeps recording a visit cheap however long
    // the history grows; files made without the indexes get them on their
    // next opening.
    const char *statements[] = {
        "CREATE TABLE IF NOT EXISTS history ("
        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "url TEXT NOT NULL, "
        "title TEXT NOT NULL, "
        "visit_time TIMESTAMP DEFAULT CURRENT_TIMESTAMP, "
        "visit_count INTEGER DEFAULT 1)",
        "CREATE TABLE IF NOT EXISTS frequent_sites ("
        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "url TEXT NOT NULL UNIQUE, "
        "title TEXT NOT NULL, "
        "visit_count INTEGER DEFAULT 1, "
        "last_visit TIMESTAMP DEFAULT CURRENT_TIMESTAMP)",
    };
    for (const char *statement : statements) {
        if (!query.exec(QLatin1String(statement)))
            return fail(QStringLiteral("creating the tables"), query.lastError());
    }
    // A table of another shape is not this history's: it is left as it is.
    if (!query.exec(QStringLiteral("PRAGMA table_info(history)")))
        return fail(QStringLiteral("reading the table's columns"), query.lastError());
    QStringList missing{QStringLiteral("url"), QStringLiteral("title"), QStringLiteral("visit_time"),
                        QStringLiteral("visit_count")};
    while (query.next())
        missing.removeAll(query.value(1).toString());
    if (!missing.isEmpty()) {
        error = QStringLiteral("the history table has no column %1").arg(missing.join(QStringLiteral(", ")));
        problem = Problem::other;
        qCWarning(lcStores) << "history database" << db_path << error;
        return false;
    }
    // Reading the latest visits and the most visited sites walks an index
    // instead of sorting the whole table; rows of the same second or count
    // keep the order in which they were first recorded.
    const char *indexes[] = {
        "CREATE INDEX IF NOT EXISTS history_url ON history(url)",
        "CREATE INDEX IF NOT EXISTS history_latest_first ON history(visit_time DESC, id)",
        "CREATE INDEX IF NOT EXISTS frequent_sites_most_visited ON frequent_sites(visit_count DESC, id)",
    };
    for (const char *statement : indexes) {
        if (!query.exec(QLatin1String(statement)))
            return fail(QStringLiteral("creating the index"), query.lastError());
    }
    return true;
}

bool EnhancedHistoryManager::add_to_history(const QString &url, const QString &title)
{
    if (!ready_for_writing())
        return false;
    QSqlDatabase db = connection();
    if (!db.transaction())
        return fail(QStringLiteral("recording a visit"), db.lastError());
    const auto record = [&]() -> bool {
        QSqlQuery query(db);
        if (!prepare(query, QStringLiteral("SELECT id, visit_count FROM history WHERE url = ? "
                                           "ORDER BY visit_time DESC LIMIT 1"), "reading a visit"))
            return false;
        query.addBindValue(url);
        if (!run(query, "reading a visit"))
            return false;
        if (query.next()) {
            const qint64 id = query.value(0).toLongLong();
            const int count = query.value(1).toInt();
            if (!prepare(query, QStringLiteral("UPDATE history SET visit_time = CURRENT_TIMESTAMP, "
                                         "visit_count = ? WHERE id = ?"), "writing a visit"))
                return false;
            query.addBindValue(count + 1);
            query.addBindValue(id);
        } else {
            if (!prepare(query, QStringLiteral("INSERT INTO history (url, title) VALUES (?, ?)"), "writing a visit"))
                return false;
            query.addBindValue(url);
            query.addBindValue(title);
        }
        if (!run(query, "writing a visit"))
            return false;

        if (!prepare(query, QStringLiteral("SELECT id, visit_count FROM frequent_sites WHERE url = ?"), "reading a frequent site"))
            return false;
        query.addBindValue(url);
        if (!run(query, "reading a frequent site"))
            return false;
        if (query.next()) {
            const int count = query.value(1).toInt();
            if (!prepare(query, QStringLiteral("UPDATE frequent_sites SET visit_count = ?, "
                                         "last_visit = CURRENT_TIMESTAMP WHERE url = ?"), "writing a visit"))
                return false;
            query.addBindValue(count + 1);
            query.addBindValue(url);
        } else {
            if (!prepare(query, QStringLiteral("INSERT INTO frequent_sites (url, title, visit_count) "
                                         "VALUES (?, ?, 1)"), "writing a visit"))
                return false;
            query.addBindValue(url);
            query.addBindValue(title);
        }
        return run(query, "writing a frequent site");
    };
    // A visit is recorded in both tables or in neither.
    if (!record()) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        fail(QStringLiteral("committing a visit"), db.lastError());
        db.rollback();
        return false;
    }
    return true;
}

template <typename Row>
std::optional<std::vector<Row>> EnhancedHistoryManager::select(const char *what, const QString &statement,
                                                              const QVariantList &values,
                                                              Row (*make_row)(const QSqlQuery &))
{
    // Reading needs no tables of this manager's making: a file that could
    // not take them, or a write, is still read.
    if (!open())
        return std::nullopt;
    if (!tables_ready)
        tables_ready = create_tables();
    QSqlQuery query(connection());
    if (!prepare(query, statement, what))
        return std::nullopt;
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!run(query, what))
        return std::nullopt;
    std::vector<Row> rows;
    while (query.next())
        rows.push_back(make_row(query));
    return rows;
}

std::optional<std::vector<HistoryVisit>> EnhancedHistoryManager::get_history(int limit)
{
    return select<HistoryVisit>(
        "reading the history",
        QStringLiteral("SELECT url, title, visit_time, visit_count FROM history "
                       "ORDER BY visit_time DESC, id LIMIT ?"),
        {limit}, [](const QSqlQuery &q) {
            return HistoryVisit{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toInt()};
        });
}

std::optional<std::vector<FrequentSite>> EnhancedHistoryManager::get_frequent_sites(int limit)
{
    return select<FrequentSite>(
        "reading the frequent sites",
        QStringLiteral("SELECT url, title, visit_count FROM frequent_sites "
                       "ORDER BY visit_count DESC, id LIMIT ?"),
        {limit}, [](const QSqlQuery &q) {
            return FrequentSite{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()};
        });
}

std::optional<std::vector<HistoryMatch>> EnhancedHistoryManager::search_history(const QString &query_text,
                                                                               int limit)
{
    const QString pattern = QLatin1Char('%') + query_text + QLatin1Char('%');
    return select<HistoryMatch>(
        "searching the history",
        QStringLiteral("SELECT url, title, visit_time FROM history "
                       "WHERE url LIKE ? OR title LIKE ? "
                       "ORDER BY visit_time DESC, id LIMIT ?"),
        {pattern, pattern, limit}, [](const QSqlQuery &q) {
            return HistoryMatch{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
        });
}

bool EnhancedHistoryManager::clear_history(const QString &timeframe)
{
    static const QHash<QString, QString> modifiers{
        {QStringLiteral("last_hour"), QStringLiteral("-1 hour")},
        {QStringLiteral("last_day"), QStringLiteral("-1 day")},
        {QStringLiteral("last_week"), QStringLiteral("-7 days")},
        {QStringLiteral("last_month"), QStringLiteral("-30 days")},
    };
    if (!ready_for_writing())
        return false;
    QSqlQuery query(connection());
    if (timeframe.isEmpty()) {
        if (!prepare(query, QStringLiteral("DELETE FROM history"), "clearing the history"))
            return false;
    } else if (modifiers.contains(timeframe)) {
        if (!prepare(query, QStringLiteral("DELETE FROM history WHERE visit_time > datetime('now', ?)"), "clearing the history"))
            return false;
        query.addBindValue(modifiers.value(timeframe));
    } else {
        return true;  // an unknown timeframe deletes nothing
    }
    return run(query, "clearing the history");
}
