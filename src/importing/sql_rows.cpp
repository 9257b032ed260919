/*
 * Reads rows from another browser's database and turns history rows into ImportedVisit entries.
 * each_row runs a statement and calls a function for each row; visit_rows_into makes such a
 * function for history queries.
 */
#include "importing/sql_rows.h"

#include "importing/importing_log.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

bool each_row(const QSqlDatabase &db, const QString &file, const QString &statement,
              const std::function<void(const QSqlQuery &row)> &take, QString *problem)
{
    QSqlQuery query(db);
    // Rows are visited once and in order, which spares the driver from keeping earlier ones.
    // `take` must copy what it needs, as it is handed the query itself, not a row that lasts.
    query.setForwardOnly(true);
    if (!query.exec(statement)) {
        qCWarning(lcImporting) << file << "could not be read:" << query.lastError().text() << statement;
        *problem = QStringLiteral("%1 is damaged or not the file it should be (%2).")
                       .arg(QDir::toNativeSeparators(file), query.lastError().databaseText());
        return false;
    }
    while (query.next())
        take(query);
    return true;
}

// The returned function holds a reference to `data`, which must outlive it. The statement must
// select the columns in the order address, title, visit count, latest visit.
std::function<void(const QSqlQuery &row)> visit_rows_into(ImportedData &data, QDateTime (*time)(qint64))
{
    return [&data, time](const QSqlQuery &row) {
        const QString url = row.value(0).toString();
        const QDateTime last_visit = time(row.value(3).toLongLong());
        // A row is left out but counted when its address is not importable or its time cannot be
        // converted.
        if (!is_importable_address(url) || !last_visit.isValid()) {
            ++data.skipped;
            return;
        }
        // An address never given a title has none (NULL) in these files.
        const QString title = row.value(1).isNull() ? QStringLiteral("") : row.value(1).toString();
        data.visits.push_back({url, title, row.value(2).toInt(), last_visit});
    };
}
