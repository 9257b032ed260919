#pragma once

#include "stores/history_rows.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

class QSqlDatabase;

// `browser_history.db` in the app data folder, which is made when missing.
QString default_database_path();
class QSqlError;
class QSqlQuery;

// The browsing history in an SQLite file: one row per address in `history`,
// and visit counts that survive clearing in `frequent_sites`. Every value from
// a caller reaches SQLite as a bound parameter.
//
// A file that cannot be used (not a database, unreadable, read-only, locked
// for too long) is never deleted, replaced or altered: the manager stays
// usable as an object, each operation that cannot be done fails, and
// `last_error` says why. What can be done is decided per operation: a file
// that cannot take writes (or the index this manager adds) is still read, and
// a file locked for a while is used again once the lock is gone.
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
    // Write-ahead logging, so that readers never wait for the writer; a file
    // that cannot take it stays as it is.
    void prefer_write_ahead_log();
    // Records one visit of both tables in a single transaction.
    bool add_to_history(const QString &url, const QString &title);
    std::optional<std::vector<HistoryVisit>> get_history(int limit = 100);
    std::optional<std::vector<FrequentSite>> get_frequent_sites(int limit = 10);
    // Address or title LIKE "%query%"; the query's own wildcards stay active.
    std::optional<std::vector<HistoryMatch>> search_history(const QString &query, int limit = 20);
    // Without a timeframe, every row of `history`; "last_hour", "last_day",
    // "last_week" or "last_month", the rows visited since; other text, none.
    bool clear_history(const QString &timeframe = QString());

    // Brings in visits made elsewhere, all in one transaction. An address
    // already here keeps its title and takes the larger count and the later
    // time, in both tables, so that merging the same visits again changes
    // nothing. `keep_going` is asked every few hundred rows with how many are
    // done; false rolls everything back. Gives the positions in `visits` of
    // the addresses that were new here.
    std::optional<std::vector<std::size_t>> merge_visits(const std::vector<HistoryVisit> &visits,
                                    const std::function<bool(int done)> &keep_going);

    // Deletes the `history` rows of these addresses, in one transaction.
    bool remove_visits(const QStringList &urls);
    // Whether the file, as last tried, takes visits; whether it can be read.
    bool is_usable() const;
    bool is_readable();
    QString last_error() const;
    // What kept the last failed operation from working.
    enum class Problem { none, busy, read_only, other };
    Problem last_problem() const { return problem; }

    const QString db_path;

private:
    QSqlDatabase connection() const;
    // Opens the file and gives it its tables, unless done already; false,
    // with the reason, when that cannot be done now.
    bool ready_for_writing();
    bool open();
    bool prepare(QSqlQuery &query, const QString &statement, const char *what);
    bool run(QSqlQuery &query, const char *what);
    template <typename Row>
    std::optional<std::vector<Row>> select(const char *what, const QString &statement,
                                           const QVariantList &values, Row (*make_row)(const QSqlQuery &));
    bool fail(const QString &what, const QSqlError &reason);

    const QString connection_name;
    bool tables_ready = false;
    bool wants_write_ahead_log = false;
    QString error;
    Problem problem = Problem::none;
};
