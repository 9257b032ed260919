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

QString default_database_path()
{
    const QString folder = app_data_folder();
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("browser_history.db"));
}

// Each manager has a connection of its own; Qt names connections globally.
QString unique_connection_name()
{
    static QAtomicInt counter;
    return QStringLiteral("tarnel-history-%1").arg(counter.fetchAndAddRelaxed(1));
}

}  // namespace

EnhancedHistoryManager::EnhancedHistoryManager(const QString &path)
    : db_path(path.isEmpty() ? default_database_path() : path)
    , connection_name(unique_connection_name())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_name);
    db.setDatabaseName(db_path);
    // Another window's or process's connection may hold the file briefly.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        fail(QStringLiteral("open"), db.lastError().text());
        return;
    }
    usable = create_tables();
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

bool EnhancedHistoryManager::is_usable() const
{
    return usable;
}

QString EnhancedHistoryManager::last_error() const
{
    return error;
}

bool EnhancedHistoryManager::fail(const QString &what, const QString &reason)
{
    error = reason;
    qCWarning(lcStores) << "history database" << db_path << what << "failed:" << reason;
    return false;
}

bool EnhancedHistoryManager::run(QSqlQuery &query, const char *what)
{
    if (query.exec())
        return true;
    return fail(QLatin1String(what), query.lastError().text());
}

bool EnhancedHistoryManager::create_tables()
{
    QSqlDatabase db = connection();
    QSqlQuery query(db);
    // The index on history(url) keeps recording a visit cheap however long
    // the history grows; files made without it get it on their next opening.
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
        "CREATE INDEX IF NOT EXISTS history_url ON history(url)",
    };
    for (const char *statement : statements) {
        if (!query.exec(QLatin1String(statement)))
            return fail(QStringLiteral("creating the tables"), query.lastError().text());
    }
    return true;
}

bool EnhancedHistoryManager::add_to_history(const QString &url, const QString &title)
{
    if (!usable)
        return false;
    QSqlDatabase db = connection();
    if (!db.transaction())
        return fail(QStringLiteral("recording a visit"), db.lastError().text());
    const auto record = [&]() -> bool {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT id, visit_count FROM history WHERE url = ? "
                                     "ORDER BY visit_time DESC LIMIT 1"));
        query.addBindValue(url);
        if (!run(query, "reading a visit"))
            return false;
        if (query.next()) {
            const qint64 id = query.value(0).toLongLong();
            const int count = query.value(1).toInt();
            query.prepare(QStringLiteral("UPDATE history SET visit_time = CURRENT_TIMESTAMP, "
                                         "visit_count = ? WHERE id = ?"));
            query.addBindValue(count + 1);
            query.addBindValue(id);
        } else {
            query.prepare(QStringLiteral("INSERT INTO history (url, title) VALUES (?, ?)"));
            query.addBindValue(url);
            query.addBindValue(title);
        }
        if (!run(query, "writing a visit"))
            return false;

        query.prepare(QStringLiteral("SELECT id, visit_count FROM frequent_sites WHERE url = ?"));
        query.addBindValue(url);
        if (!run(query, "reading a frequent site"))
            return false;
        if (query.next()) {
            const int count = query.value(1).toInt();
            query.prepare(QStringLiteral("UPDATE frequent_sites SET visit_count = ?, "
                                         "last_visit = CURRENT_TIMESTAMP WHERE url = ?"));
            query.addBindValue(count + 1);
            query.addBindValue(url);
        } else {
            query.prepare(QStringLiteral("INSERT INTO frequent_sites (url, title, visit_count) "
                                         "VALUES (?, ?, 1)"));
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
        fail(QStringLiteral("committing a visit"), db.lastError().text());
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
    if (!usable)
        return std::nullopt;
    QSqlQuery query(connection());
    query.prepare(statement);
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
                       "ORDER BY visit_time DESC LIMIT ?"),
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
                       "ORDER BY visit_count DESC LIMIT ?"),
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
                       "ORDER BY visit_time DESC LIMIT ?"),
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
    if (!usable)
        return false;
    QSqlQuery query(connection());
    if (timeframe.isEmpty()) {
        query.prepare(QStringLiteral("DELETE FROM history"));
    } else if (modifiers.contains(timeframe)) {
        query.prepare(QStringLiteral("DELETE FROM history WHERE visit_time > datetime('now', ?)"));
        query.addBindValue(modifiers.value(timeframe));
    } else {
        return true;  // an unknown timeframe deletes nothing
    }
    return run(query, "clearing the history");
}
