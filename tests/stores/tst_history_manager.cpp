/*
 * Tests the history manager against real SQLite files: table layout, indexes, counting, ordering,
 * search, clearing by age, and files that are damaged, read-only or locked. Except for the
 * default-location test, each test or data row works on a fresh path. A second, raw connection to
 * that file prepares rows the manager would not write itself, inspects what it wrote, or holds a
 * lock against it. Reads return an optional-like result, so a failed read differs from an empty
 * list, and the cause is asked for through last_error() or last_problem().
 */
#include "settings/data_locations.h"
#include "stores/enhanced_history_manager.h"
#include "support/files.h"
#include "support/raw_connection.h"
#include "support/test_main.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using testsupport::RawConnection;

// Tests that close a manager in an inner block do so to have its file released before the next
// step opens or compares it.
class HistoryManagerTest : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    // The database of the current test; the file does not exist until a manager, a raw connection
    // or the test itself creates it.
    QString path;

private slots:
    void init()
    {
        // The counter is static and runs on across tests and data rows, so no test finds rows
        // another one left behind.
        static int count = 0;
        path = QDir(folder.path()).filePath(QStringLiteral("history-%1.db").arg(++count));
    }

    // The tables as older versions made them, without indexes, and one visit.
    void make_older_file()
    {
        RawConnection raw(path);
        raw.exec(QStringLiteral("CREATE TABLE history (id INTEGER PRIMARY KEY AUTOINCREMENT, url TEXT NOT NULL, "
                                "title TEXT NOT NULL, visit_time TIMESTAMP DEFAULT CURRENT_TIMESTAMP, "
                                "visit_count INTEGER DEFAULT 1)"));
        raw.exec(QStringLiteral("CREATE TABLE frequent_sites (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                "url TEXT NOT NULL UNIQUE, title TEXT NOT NULL, visit_count INTEGER DEFAULT 1, "
                                "last_visit TIMESTAMP DEFAULT CURRENT_TIMESTAMP)"));
        // Time and count are omitted, so the column defaults fill them in: the current time and 1.
        raw.exec(QStringLiteral("INSERT INTO history (url, title) VALUES ('http://old/', 'Old')"));
        raw.close();
    }

    void tables_have_the_stored_layout()
    {
        { EnhancedHistoryManager manager(path); QVERIFY(manager.is_usable()); }
        // The manager has gone by now, so this reads what is really in the file.
        RawConnection raw(path);
        const auto layout = [&raw](const QString &table) {
            QSqlQuery query = raw.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
            QStringList columns;
            while (query.next()) {
                columns << QStringLiteral("%1 %2 notnull=%3 default=%4 pk=%5")
                               .arg(query.value(1).toString(), query.value(2).toString(),
                                    query.value(3).toString(), query.value(4).toString(),
                                    query.value(5).toString());
            }
            return columns;
        };
        QCOMPARE(layout(QStringLiteral("history")),
                 (QStringList{"id INTEGER notnull=0 default= pk=1", "url TEXT notnull=1 default= pk=0",
                              "title TEXT notnull=1 default= pk=0",
                              "visit_time TIMESTAMP notnull=0 default=CURRENT_TIMESTAMP pk=0",
                              "visit_count INTEGER notnull=0 default=1 pk=0"}));
        QCOMPARE(layout(QStringLiteral("frequent_sites")),
                 (QStringList{"id INTEGER notnull=0 default= pk=1", "url TEXT notnull=1 default= pk=0",
                              "title TEXT notnull=1 default= pk=0",
                              "visit_count INTEGER notnull=0 default=1 pk=0",
                              "last_visit TIMESTAMP notnull=0 default=CURRENT_TIMESTAMP pk=0"}));
        // table_info reports neither UNIQUE nor AUTOINCREMENT, so these two are looked up in the
        // stored CREATE statements.
        QVERIFY(raw.column(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'frequent_sites'"))
                    .first()
                    .contains(QLatin1String("url TEXT NOT NULL UNIQUE")));
        QVERIFY(raw.column(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'history'"))
                    .first()
                    .contains(QLatin1String("id INTEGER PRIMARY KEY AUTOINCREMENT")));
        // An INTEGER PRIMARY KEY is the row id itself and has no entry in this list, so both
        // indexes counted here were created separately.
        QCOMPARE(raw.column(QStringLiteral("PRAGMA index_list(history)")).size(), 2);
        raw.close();
    }

    // The latest visits and the most visited sites are read along an index,
    // which an older file gets when it is next opened.
    // Visits of one second are listed in the order they were first recorded,
    // as the most visited sites of one count are.
    void ties_keep_the_order_of_recording()
    {
        EnhancedHistoryManager manager(path);
        for (const char *address : {"http://first/", "http://second/", "http://third/"}) {
            QVERIFY(manager.add_to_history(QLatin1String(address), QStringLiteral("t")));
        }
        RawConnection raw(path);
        // Gives the visits one common time. Ordering by time alone would leave their order open;
        // the row id has to decide.
        raw.exec(QStringLiteral("UPDATE history SET visit_time = '2026-01-01 10:00:00'"));
        // Likewise, equal counts leave the row id to decide which site comes first.
        raw.exec(QStringLiteral("UPDATE frequent_sites SET visit_count = 3"));
        raw.close();
        const auto rows = manager.get_history();
        QVERIFY(rows);
        QStringList order;
        for (const HistoryVisit &visit : *rows)
            order << visit.url;
        QCOMPARE(order, (QStringList{"http://first/", "http://second/", "http://third/"}));
        const auto sites = manager.get_frequent_sites();
        QVERIFY(sites);
        QCOMPARE(sites->front().url, QStringLiteral("http://first/"));
    }

    // Opens a file that has the tables but no indexes, then asks SQLite how it would run the two
    // list queries. The query texts are written out here, so they must be kept in step with those
    // the manager runs.
    void an_older_file_gets_the_indexes_its_reads_use()
    {
        make_older_file();
        {
            EnhancedHistoryManager manager(path);
            const auto rows = manager.get_history();
            QVERIFY(rows);
            QCOMPARE(rows->size(), std::size_t(1));
        }
        RawConnection raw(path);
        // Column 3 of the plan is its readable description; the steps are joined into one text to
        // search in.
        const auto plan = [&raw](const char *select) {
            return raw.column(QStringLiteral("EXPLAIN QUERY PLAN ") + QLatin1String(select), 3).join(' ');
        };
        const QString latest = plan("SELECT url, title, visit_time, visit_count FROM history "
                                    "ORDER BY visit_time DESC, id LIMIT 100");
        // A "TEMP B-TREE" in the plan means that SQLite sorts the rows itself. Reading along the
        // index avoids that, so a limited list need not visit the whole table.
        QVERIFY2(latest.contains("USING INDEX history_latest_first") && !latest.contains("TEMP B-TREE"),
                 qPrintable(latest));
        const QString most = plan("SELECT url, title, visit_count FROM frequent_sites "
                                  "ORDER BY visit_count DESC, id LIMIT 10");
        QVERIFY2(most.contains("USING INDEX frequent_sites_most_visited") && !most.contains("TEMP B-TREE"),
                 qPrintable(most));
        raw.close();
    }

    // Repeated visits raise the count of one row in both tables, and the title of the first visit
    // stays.
    void visits_count_up_and_keep_the_first_title()
    {
        const QString url = QStringLiteral("http://example.com/a");
        {
            EnhancedHistoryManager manager(path);
            QVERIFY(manager.add_to_history(url, QStringLiteral("First")));
        }
        // A new manager on the same file sees what the first one stored.
        EnhancedHistoryManager manager(path);
        auto history = manager.get_history();
        QVERIFY(history);
        QCOMPARE(history->size(), std::size_t(1));
        QCOMPARE(history->at(0).visit_count, 1);
        // SQLite's UTC text, to the second, without a zone mark.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(history->at(0).visit_time)
                    .hasMatch());
        QDateTime stored = QDateTime::fromString(history->at(0).visit_time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Marks the parsed clock time as UTC without converting it. Otherwise it would be taken as
        // local time and be off by the zone's offset.
        stored.setTimeSpec(Qt::UTC);
        // The allowance of a minute covers a slow test run but would still expose an offset of a
        // whole hour.
        QVERIFY(qAbs(stored.secsTo(QDateTime::currentDateTimeUtc())) < 60);

        QVERIFY(manager.add_to_history(url, QStringLiteral("Second")));
        QVERIFY(manager.add_to_history(url, QStringLiteral("Third")));
        // Differs from the first address only in the case of its last letter, and must be counted
        // as a separate one.
        QVERIFY(manager.add_to_history(QStringLiteral("http://example.com/A"), QStringLiteral("Other")));
        history = manager.get_history();
        QCOMPARE(history->size(), std::size_t(2));
        // The visits may fall within the same second, so the row is looked up by address rather
        // than by position.
        const auto visit = std::find_if(history->begin(), history->end(),
                                        [&](const HistoryVisit &v) { return v.url == url; });
        QCOMPARE(visit->visit_count, 3);
        QCOMPARE(visit->title, QStringLiteral("First"));
        const auto sites = manager.get_frequent_sites();
        QCOMPARE(sites->size(), std::size_t(2));
        QCOMPARE(sites->at(0).url, url);
        QCOMPARE(sites->at(0).visit_count, 3);
        QCOMPARE(sites->at(0).title, QStringLiteral("First"));
    }

    // Clearing empties the list of visits but leaves the frequent sites. Afterwards the same
    // address starts again at 1 in the history, while its site count goes on from 2 to 3.
    void clearing_keeps_frequent_site_counts()
    {
        EnhancedHistoryManager manager(path);
        const QString url = QStringLiteral("http://example.com/");
        manager.add_to_history(url, QStringLiteral("T"));
        manager.add_to_history(url, QStringLiteral("T"));
        QVERIFY(manager.clear_history());
        QCOMPARE(manager.get_history()->size(), std::size_t(0));
        QCOMPARE(manager.get_frequent_sites()->at(0).visit_count, 2);

        manager.add_to_history(url, QStringLiteral("T"));
        QCOMPARE(manager.get_history()->at(0).visit_count, 1);
        QCOMPARE(manager.get_frequent_sites()->at(0).visit_count, 3);
    }

    void latest_first_within_the_limit()
    {
        EnhancedHistoryManager manager(path);
        RawConnection raw(path);
        // The single argument fills every %1, so row 1 is dated 2026-01-01 and row 5 2026-01-05. A
        // limit of 3 then returns rows 5, 4 and 3.
        for (int i = 0; i < 5; ++i)
            raw.exec(QStringLiteral("INSERT INTO history (url, title, visit_time) VALUES "
                                    "('http://h/%1', 't%1', '2026-01-0%1 10:00:00')").arg(i + 1));
        const auto rows = manager.get_history(3);
        QCOMPARE(rows->size(), std::size_t(3));
        QCOMPARE(rows->at(0).url, QStringLiteral("http://h/5"));
        QCOMPARE(rows->at(2).url, QStringLiteral("http://h/3"));
        QCOMPARE(manager.get_history(-1)->size(), std::size_t(5));  // SQLite: no limit
        raw.close();
    }

    // The rows describe SQLite's LIKE, applied to title and address, with the query standing
    // anywhere in the text.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("titles");

        QTest::newRow("part of a title") << "Kitchen" << QStringList{"Kitchen Garden"};
        QTest::newRow("part of an address") << "recipes" << QStringList{"Soup"};
        QTest::newRow("ASCII letters ignore case") << "KITCHEN" << QStringList{"Kitchen Garden"};
        // LIKE folds only the ASCII letters, so a small "ü" does not find the capital one, whereas
        // "KITCHEN" above finds "Kitchen".
        QTest::newRow("non-ASCII letters keep case") << QString::fromUtf8("über") << QStringList{};
        QTest::newRow("non-ASCII same case") << QString::fromUtf8("Über") << QStringList{QString::fromUtf8("Über uns")};
        // Wildcards typed by the user are not escaped: "S_up" matches "Soup", and "Kit%Gar" below
        // spans "chen ".
        QTest::newRow("underscore is any one character") << "S_up" << QStringList{"Soup"};
        QTest::newRow("percent is any run") << "Kit%Gar" << QStringList{"Kitchen Garden"};
        QTest::newRow("quote is plain text") << "'" << QStringList{"It's"};
        QTest::newRow("nothing matches") << "zzz" << QStringList{};
    }

    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, titles);
        EnhancedHistoryManager manager(path);
        manager.add_to_history(QStringLiteral("http://a.example/garden"), QStringLiteral("Kitchen Garden"));
        // The address contains "recipes" and the title does not, so the address row above can
        // succeed only through the address.
        manager.add_to_history(QStringLiteral("http://b.example/recipes"), QStringLiteral("Soup"));
        manager.add_to_history(QStringLiteral("http://c.example/"), QString::fromUtf8("Über uns"));
        manager.add_to_history(QStringLiteral("http://d.example/"), QStringLiteral("It's"));
        const auto matches = manager.search_history(query);
        QStringList found;
        for (const HistoryMatch &match : *matches)
            found << match.title;
        QCOMPARE(found, titles);
    }

    void empty_and_wildcard_searches_list_the_latest_twenty()
    {
        EnhancedHistoryManager manager(path);
        RawConnection raw(path);
        // Row i is visited at second i, written with two digits, so the 25 rows have distinct
        // times and row 24 is the latest.
        for (int i = 0; i < 25; ++i)
            raw.exec(QStringLiteral("INSERT INTO history (url, title, visit_time) VALUES "
                                    "('http://h/%1', 't', '2026-01-01 10:00:%2')").arg(i).arg(i, 2, 10, QLatin1Char('0')));
        // An empty query and a lone percent sign both match everything, which leaves the limit of
        // 20 to cut off the five oldest rows.
        for (const QString &query : {QString(), QStringLiteral("%")}) {
            const auto rows = manager.search_history(query);
            QCOMPARE(rows->size(), std::size_t(20));
            QCOMPARE(rows->front().url, QStringLiteral("http://h/24"));
        }
        raw.close();
    }

    void timeframes_data()
    {
        QTest::addColumn<QString>("timeframe");
        QTest::addColumn<QStringList>("kept");

        // Ordered from newest to oldest, as the history lists them. Each timeframe removes the
        // visits younger than its span, so what is kept is the tail of this list: "last_day" drops
        // the first two.
        const QStringList all{"30 minutes", "2 hours", "2 days", "10 days", "40 days"};
        QTest::newRow("everything") << "" << QStringList{};
        QTest::newRow("last_hour") << "last_hour" << QStringList(all.mid(1));
        QTest::newRow("last_day") << "last_day" << QStringList(all.mid(2));
        QTest::newRow("last_week") << "last_week" << QStringList(all.mid(3));
        QTest::newRow("last_month") << "last_month" << QStringList(all.mid(4));
        // An unknown name must not be taken for "everything", which is what the empty text means.
        QTest::newRow("unknown text deletes nothing") << "yesterday" << all;
        QTest::newRow("names are case-sensitive") << "LAST_HOUR" << all;
    }

    void timeframes()
    {
        QFETCH(QString, timeframe);
        QFETCH(QStringList, kept);
        EnhancedHistoryManager manager(path);
        RawConnection raw(path);
        // SQLite computes these times from its own clock. Each age lies well away from the limits
        // of an hour, a day, a week and a month, so the running time of the test does not matter.
        const QList<QPair<QString, QString>> ages{{"30 minutes", "-30 minutes"}, {"2 hours", "-2 hours"},
                                                  {"2 days", "-2 days"}, {"10 days", "-10 days"},
                                                  {"40 days", "-40 days"}};
        for (const auto &age : ages)
            raw.exec(QStringLiteral("INSERT INTO history (url, title, visit_time) VALUES "
                                    "('http://h/', '%1', datetime('now', '%2'))").arg(age.first, age.second));
        QVERIFY(manager.clear_history(timeframe));
        const auto visits = manager.get_history();
        QStringList titles;
        for (const HistoryVisit &visit : *visits)
            titles << visit.title;
        QCOMPARE(titles, kept);
        raw.close();
    }

    void the_default_file_is_made_in_a_new_app_data_folder()
    {
        // Removes the folder too, so the manager has to create it before SQLite can create the
        // file; SQLite does not make folders.
        QVERIFY(QDir(app_data_folder()).removeRecursively());
        EnhancedHistoryManager manager;
        QVERIFY(manager.is_usable());
        QCOMPARE(manager.db_path, QDir(app_data_folder()).filePath(QStringLiteral("browser_history.db")));
        QVERIFY(QFile::exists(manager.db_path));
    }

    // A file with other contents may belong to the user. Every operation must fail, with a reason,
    // and none may replace or repair the file.
    void a_file_that_is_not_a_database_is_left_alone()
    {
        const QByteArray garbage("this is the user's file, not a database\n");
        QVERIFY(testsupport::write_file(path, garbage));

        EnhancedHistoryManager manager(path);
        QVERIFY(!manager.is_usable());
        QVERIFY2(manager.last_error().contains(QLatin1String("not a database")), qPrintable(manager.last_error()));
        QVERIFY(!manager.add_to_history(QStringLiteral("http://x/"), QStringLiteral("x")));
        // The result itself is empty here, which tells a failed read from a history without
        // visits.
        QVERIFY(!manager.get_history());
        QVERIFY(!manager.search_history(QStringLiteral("x")));
        QVERIFY(!manager.clear_history());
        // Compared last, after the failed reads, write and clearing, so that a change by any of
        // them would show.
        QCOMPARE(testsupport::read_file(path), garbage);
    }

    void a_read_only_file_is_read_but_not_written()
    {
        {
            EnhancedHistoryManager manager(path);
            manager.add_to_history(QStringLiteral("http://kept/"), QStringLiteral("Kept"));
        }
        // Taken once the first manager has closed the file, so later differences cannot come from
        // it.
        const QByteArray before = testsupport::read_file(path);
        // As root, permissions do not stop a write; the immutable flag does.
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) != 0)
            QSKIP("this file system cannot make a file read-only for this user");
        EnhancedHistoryManager manager(path);
        const bool added = manager.add_to_history(QStringLiteral("http://new/"), QStringLiteral("New"));
        // The error is copied before the next call to the manager, so that it is the one of the
        // refused visit.
        const QString error = manager.last_error();
        const auto rows = manager.get_history();
        // The flag has to go before the checks: a failing check returns at once, and an immutable
        // file could not be deleted with the temporary folder.
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});

        QVERIFY(!added);
        QVERIFY2(error.contains(QLatin1String("readonly")), qPrintable(error));
        QCOMPARE(rows->size(), std::size_t(1));
        QCOMPARE(testsupport::read_file(path), before);
    }

    // An older file: its tables without the index, made read-only. Its rows
    // are listed; visits are refused as read-only; nothing of it changes.
    void a_read_only_file_without_the_index_is_read()
    {
        make_older_file();
        const QByteArray before = testsupport::read_file(path);
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) != 0)
            QSKIP("this file system cannot make a file read-only for this user");
        EnhancedHistoryManager manager(path);
        // Opening cannot add the missing indexes here. That must not cost the user the list, which
        // can be read without them, only more slowly.
        const auto rows = manager.get_history();
        const bool readable = manager.is_readable();
        const bool added = manager.add_to_history(QStringLiteral("http://new/"), QStringLiteral("New"));
        const auto problem = manager.last_problem();
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});

        QVERIFY(rows);
        QCOMPARE(rows->size(), std::size_t(1));
        QCOMPARE(rows->front().title, QStringLiteral("Old"));
        QVERIFY(readable);
        QVERIFY(!added);
        // Callers can tell a read-only file from other failures by this value, without searching
        // the error text.
        QCOMPARE(problem, EnhancedHistoryManager::Problem::read_only);
        QCOMPARE(testsupport::read_file(path), before);
    }

    // The table lacks visit_count, which the manager's queries need. The error must name that
    // column, and the manager must not start to alter a table it cannot use.
    void a_missing_column_is_named_and_the_file_left_alone()
    {
        {
            RawConnection raw(path);
            raw.exec(QStringLiteral("CREATE TABLE history (id INTEGER PRIMARY KEY, url TEXT, title TEXT, visit_time TEXT)"));
            raw.exec(QStringLiteral("INSERT INTO history (url, title) VALUES ('http://old/', 'Old')"));
            raw.close();
        }
        EnhancedHistoryManager manager(path);
        QVERIFY(!manager.get_history());
        QVERIFY2(manager.last_error().contains(QLatin1String("visit_count")), qPrintable(manager.last_error()));
        // Qt reports a parameter count mismatch when a statement that could not be prepared is run
        // anyway. That text would hide SQLite's own message about the column.
        QVERIFY(!manager.last_error().contains(QLatin1String("Parameter count")));
        QVERIFY(!manager.add_to_history(QStringLiteral("http://x/"), QStringLiteral("x")));
        RawConnection raw(path);
        // The url column exists, so this index could have been created. Its absence shows that the
        // columns are checked before anything is added to the file.
        QCOMPARE(raw.column(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'history_url'")), QStringList());
        raw.close();
    }

    // Locked while the manager opens, the file is used once the lock is gone.
    void a_lock_at_opening_does_not_last()
    {
        { EnhancedHistoryManager made(path); }
        RawConnection raw(path);
        // An exclusive transaction keeps other connections from reading as well as writing, so the
        // manager cannot even look at the tables when it opens.
        raw.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        EnhancedHistoryManager manager(path);
        QVERIFY(!manager.is_usable());
        QCOMPARE(manager.last_problem(), EnhancedHistoryManager::Problem::busy);
        raw.exec(QStringLiteral("ROLLBACK"));
        // The same manager gets a second chance: a failed opening is not final, and the next visit
        // finds the file free.
        QVERIFY(manager.add_to_history(QStringLiteral("http://x/"), QStringLiteral("x")));
        QVERIFY(manager.is_usable());
        raw.close();
    }

    // Here the lock comes after the manager has opened normally, so it is the write that fails and
    // not the opening.
    void a_lock_held_too_long_fails_the_write()
    {
        EnhancedHistoryManager manager(path);
        RawConnection raw(path);
        raw.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        QVERIFY(!manager.add_to_history(QStringLiteral("http://x/"), QStringLiteral("x")));
        // Checked while the lock is still held, so the text belongs to the refused visit.
        QVERIFY2(manager.last_error().contains(QLatin1String("locked")), qPrintable(manager.last_error()));
        raw.exec(QStringLiteral("ROLLBACK"));
        // Once the lock is gone the same manager records again.
        QVERIFY(manager.add_to_history(QStringLiteral("http://x/"), QStringLiteral("x")));
        raw.close();
    }
};

TARNEL_TEST_MAIN(HistoryManagerTest)
#include "tst_history_manager.moc"
