#pragma once

#include "stores/history_rows.h"

#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

class QSqlDatabase;
class QSqlQuery;

// The browsing history in an SQLite file: one row per address in `history`,
// and visit counts that survive clearing in `frequent_sites`. Every value from
// a caller reaches SQLite as a bound parameter.
//
// A file that cannot be used (not a database, unreadable, read-only, locked
// for too long) is never deleted or replaced: the manager stays usable as an
// object, its operations fail, and `last_error` says why.
class EnhancedHistoryManager
{
public:
    // Without a path: `browser_history.db` in the app data folder, which is
    // created when missing.
    explicit EnhancedHistoryManager(const QString &db_path = QString());
    ~EnhancedHistoryManager();
    EnhancedHistoryManager(const EnhancedHistoryManager &) = delete;
    EnhancedHistoryManager &operator=(const EnhancedHistoryManager &) = delete;

    bool create_tables();
    // Records one visit of both tables in a single transaction.
    bool add_to_history(const QString &url, const QString &title);
    std::optional<std::vector<HistoryVisit>> get_history(int limit = 100);
    std::optional<std::vector<FrequentSite>> get_frequent_sites(int limit = 10);
    // Address or title LIKE "%query%"; the query's own wildcards stay active.
    std::optional<std::vector<HistoryMatch>> search_history(const QString &query, int limit = 20);
    // Without a timeframe, every row of `history`; "last_hour", "last_day",
    // "last_week" or "last_month", the rows visited since; other text, none.
    bool clear_history(const QString &timeframe = QString());

    // False when the file could not be opened or given its tables.
    bool is_usable() const;
    QString last_error() const;

    const QString db_path;

private:
    QSqlDatabase connection() const;
    bool run(QSqlQuery &query, const char *what);
    template <typename Row>
    std::optional<std::vector<Row>> select(const char *what, const QString &statement,
                                           const QVariantList &values, Row (*make_row)(const QSqlQuery &));
    bool fail(const QString &what, const QString &reason);

    const QString connection_name;
    bool usable = false;
    QString error;
};
