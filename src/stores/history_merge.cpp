// Merging another browser's history into this one.
#include "stores/enhanced_history_manager.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// The question comes before rows 0, 500, 1000 and so on: 1200 visits ask three times, and an empty
// list never asks.
constexpr int rows_between_questions = 500;

}  // namespace

std::optional<std::vector<std::size_t>> EnhancedHistoryManager::merge_visits(const std::vector<HistoryVisit> &visits,
                                                        const std::function<bool(int done)> &keep_going)
{
    if (!ready_for_writing())
        return std::nullopt;
    QSqlDatabase db = connection();
    if (!db.transaction()) {
        fail(QStringLiteral("merging visits"), db.lastError());
        return std::nullopt;
    }
    QSqlQuery find(db), update(db), insert(db), frequent(db);
    // The chain stops at the first statement that cannot be prepared. `merged` then starts out
    // false, so the loop is skipped and the transaction rolled back.
    const bool prepared =
        prepare(find, QStringLiteral("SELECT id, visit_count, visit_time FROM history WHERE url = ? "
                                     "ORDER BY visit_time DESC LIMIT 1"), "reading a visit")
        && prepare(update, QStringLiteral("UPDATE history SET visit_count = ?, visit_time = ? WHERE id = ?"),
                   "merging a visit")
        && prepare(insert, QStringLiteral("INSERT INTO history (url, title, visit_time, visit_count) "
                                          "VALUES (?, ?, ?, ?)"), "merging a visit")
        && prepare(frequent, QStringLiteral("INSERT INTO frequent_sites (url, title, visit_count, last_visit) "
                                            "VALUES (?, ?, ?, ?) ON CONFLICT(url) DO UPDATE SET "
                                            "visit_count = max(visit_count, excluded.visit_count), "
                                            "last_visit = max(last_visit, excluded.last_visit)"),
                   "merging a frequent site");
    std::vector<std::size_t> added;
    // Merges one visit into both tables; false ends the loop. Values are bound by position, so
    // each addBindValue must follow the order of the question marks in its statement.
    const auto merge = [&](std::size_t position) {
        const HistoryVisit &visit = visits[position];
        find.addBindValue(visit.url);
        if (!run(find, "reading a visit"))
            return false;
        if (find.next()) {
            const qint64 id = find.value(0).toLongLong();
            const int count = find.value(1).toInt();
            const QString time = find.value(2).toString();
            // The row's values are copied out first, because finish() ends access to the result.
            find.finish();
            // A row is written only if something grows: 3 visits at 10:00 merged with 5 at 09:00
            // gives 5 at 10:00, and merging the same visit again writes nothing. Times are
            // compared as text, so both sides must use one format that sorts by time.
            if (visit.visit_count > count || visit.visit_time > time) {
                update.addBindValue(std::max(count, visit.visit_count));
                update.addBindValue(std::max(time, visit.visit_time));
                update.addBindValue(id);
                if (!run(update, "merging a visit"))
                    return false;
            }
        } else {
            find.finish();
            insert.addBindValue(visit.url);
            insert.addBindValue(visit.title);
            insert.addBindValue(visit.visit_time);
            insert.addBindValue(visit.visit_count);
            if (!run(insert, "merging a visit"))
                return false;
            // An address that occurs twice in `visits` is added once: the second lookup already
            // sees the row inserted in this transaction.
            added.push_back(position);
        }
        // This runs even when the `history` row was left alone, since the two tables can differ:
        // clearing or removing history leaves `frequent_sites` with its counts.
        frequent.addBindValue(visit.url);
        frequent.addBindValue(visit.title);
        frequent.addBindValue(visit.visit_count);
        frequent.addBindValue(visit.visit_time);
        return run(frequent, "merging a frequent site");
    };
    bool merged = prepared;
    for (std::size_t done = 0; merged && done < visits.size(); ++done) {
        if (done % rows_between_questions == 0 && !keep_going(int(done)))
            merged = false;
        else
            merged = merge(done);
    }
    // `merged` is still true here only if the commit itself failed, which is the one error left to
    // record. After a rollback the collected positions are dropped, as their rows no longer exist.
    if (!merged || !db.commit()) {
        if (merged)
            fail(QStringLiteral("committing merged visits"), db.lastError());
        db.rollback();
        return std::nullopt;
    }
    return added;
}

// `frequent_sites` is left alone. An address without a row deletes nothing and is no error, and an
// empty list succeeds.
bool EnhancedHistoryManager::remove_visits(const QStringList &urls)
{
    if (!ready_for_writing())
        return false;
    QSqlDatabase db = connection();
    if (!db.transaction())
        return fail(QStringLiteral("removing visits"), db.lastError());
    QSqlQuery remove(db);
    bool removed = prepare(remove, QStringLiteral("DELETE FROM history WHERE url = ?"), "removing a visit");
    for (const QString &url : urls) {
        if (!removed)
            break;
        remove.addBindValue(url);
        removed = run(remove, "removing a visit");
    }
    if (!removed || !db.commit()) {
        if (removed)
            fail(QStringLiteral("committing removed visits"), db.lastError());
        db.rollback();
        return false;
    }
    return true;
}
