/*
 * Runs whole browser imports against Firefox and Chromium profiles written into the home folder,
 * then checks the closing message, the stored bookmarks and the history database. init() empties
 * both stores and removes the profiles before each test, so a test begins by writing the profile
 * it needs. import_profile() then drives an ImportRun to its message box, and history() reads the
 * database back through a manager of its own. Other tests leave that path: one cancels a run from
 * its progress dialog, one calls merge_visits() directly, and one only finds and counts profiles.
 */
#include "importing/browser_profiles.h"
#include "importing/browser_time.h"
#include "importing/import_run.h"
#include "settings/data_locations.h"
#include "stores/bookmark_time.h"
#include "stores/enhanced_bookmarks_manager.h"
#include "stores/enhanced_history_manager.h"
#include "support/files.h"
#include "support/modal_driver.h"
#include "support/other_browsers.h"
#include "support/test_main.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QWidget>

using namespace testsupport;

namespace {

constexpr qint64 added_time = 1700000000;  // 2023-11-14 22:13:20 UTC

// Mixes entries that must come over with ones that must not: two of the four bookmarks and two of
// the three history addresses are web pages. The first address has its visits out of order, +100,
// +300, +200, so taking the last one listed instead of the latest would be noticed.
OtherProfile sample()
{
    return {{{QStringLiteral("https://news.example/"), QStringLiteral("News"),
              {QStringLiteral("Daily"), QStringLiteral("Morning")}, {QStringLiteral("news"), QStringLiteral("daily")},
              added_time},
             {QStringLiteral("https://tools.example/a?b=1"), QStringLiteral("Tools <&>"), {}, {}, added_time + 60},
             {QStringLiteral("javascript:alert(1)"), QStringLiteral("Script"), {}, {}, added_time},
             {QStringLiteral("data:text/html,hi"), QStringLiteral("Data"), {QStringLiteral("Daily")}, {}, added_time}},
            {{QStringLiteral("https://news.example/"), QStringLiteral("News"),
              {added_time + 100, added_time + 300, added_time + 200}},
             {QStringLiteral("http://old.example/page"), QStringLiteral("Old"), {1500000000}},
             {QStringLiteral("javascript:void(0)"), QString(), {1500000000}}}};
}

QString history_path()
{
    // SQLite creates a missing database file but not a missing folder, so the folder has to exist
    // before a manager opens the path.
    QDir().mkpath(app_data_folder());
    return QDir(app_data_folder()).filePath(QStringLiteral("browser_history.db"));
}

QString bookmark_time(qint64 seconds)
{
    return bookmark_time_text(std::chrono::system_clock::time_point(std::chrono::seconds(seconds)));
}

QString history_time(qint64 seconds)
{
    return history_time_text(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC));
}

// Hashes names as well as contents, so a file that was added, removed or renamed changes the
// digest just as an edited one does. The listing is sorted because the hash depends on the order
// in which data is added. Subfolders are not entered.
QByteArray digest_of_folder(const QString &folder)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        QFile content(file.filePath());
        content.open(QIODevice::ReadOnly);
        hash.addData(file.fileName().toUtf8());
        hash.addData(content.readAll());
    }
    return hash.result();
}

// A connection of another program to `path`.
QSqlDatabase connect_to(const QString &name, const QString &path, const QString &options = QString())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.setConnectOptions(options);
    if (!db.open())
        qWarning() << "cannot open" << path;
    return db;
}

// The bytes of an SQLite file of some other program.
QByteArray foreign_database()
{
    const QString path = QDir::home().filePath("foreign.sqlite");
    {
        // The inner block ends the life of the handle before removeDatabase(), since Qt warns
        // about a connection that is still in use when it is removed.
        QSqlDatabase db = connect_to(QStringLiteral("foreign"), path);
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

}  // namespace

class BrowserImportTest : public QObject
{
    Q_OBJECT

    QWidget window;
    std::unique_ptr<EnhancedBookmarksManager> bookmarks;

    // An import as the window runs it, through to its closing message.
    SeenMessage import_profile(const BrowserProfile &profile, ImportKinds kinds = {})
    {
        SeenMessage seen;
        // The answer is prepared before the run starts, so the closing message finds it waiting.
        // seen is filled in through its address and has to stay alive until then.
        accept_next_message_box(&seen);
        auto *run = new ImportRun([profile, kinds](QString *problem) { return read_profile(profile, kinds, problem); },
                                  kinds, history_path(), &window);
        QSignalSpy done(run, &ImportRun::done);
        run->start(QStringLiteral("Importing"));
        if (!done.wait(20000))
            qWarning() << "the import did not end";
        // The end of the run and the showing of its message are waited for separately, since seen
        // may not be filled yet when done arrives. A timeout only warns, and it is left to the
        // checks of the caller to fail.
        if (!QTest::qWaitFor([&seen] { return seen.shown; }, 10000))
            qWarning() << "no message after the import";
        return seen;
    }

    static BrowserProfile only_profile()
    {
        const auto profiles = find_browser_profiles(QDir::homePath());
        if (profiles.size() != 1)
            qWarning() << "profiles found:" << profiles.size();
        return profiles.at(0);
    }

    static std::vector<HistoryVisit> history()
    {
        EnhancedHistoryManager manager(history_path());
        return manager.get_history().value();
    }

private slots:
    void init()
    {
        // These folders are deleted from whatever home is in force, so the tests need a throwaway
        // home. Without the removal, a profile left by the previous test would be found too, and
        // only_profile() counts on there being one.
        QDir(QDir::home().filePath(".mozilla")).removeRecursively();
        QDir(QDir::home().filePath(".config/chromium")).removeRecursively();
        QFile::remove(history_path());
        bookmarks = std::make_unique<EnhancedBookmarksManager>();
        for (const QVariant &record : bookmarks->get_bookmarks())
            bookmarks->remove_bookmark(record.toMap().value("url").toString());
    }

    void cleanup()
    {
        bookmarks.reset();
    }

    void a_profile_comes_over_with_folders_tags_and_times_and_only_once_data()
    {
        // Both rows write the same sample. They differ in the name of the top folder and in the
        // tags: the Chromium row expects none, although the sample gives two to the first
        // bookmark.
        QTest::addColumn<bool>("firefox");
        QTest::addColumn<QString>("top_folder");
        QTest::addColumn<QString>("tags");
        QTest::newRow("Firefox: places.sqlite, PRTime, tag folders") << true << "Bookmarks Toolbar" << "news,daily";
        QTest::newRow("Chromium: Bookmarks JSON and History, times since 1601") << false << "Bookmarks bar" << "";
    }

    void a_profile_comes_over_with_folders_tags_and_times_and_only_once()
    {
        QFETCH(bool, firefox);
        QFETCH(QString, top_folder);
        QFETCH(QString, tags);
        if (firefox)
            write_firefox_profile(QDir::homePath(), QStringLiteral("alice"), sample());
        else
            write_chromium_profile(QDir::homePath(), QStringLiteral("Person 1"), sample());
        const BrowserProfile profile = only_profile();
        QCOMPARE(profile.label(), firefox ? QStringLiteral("Firefox — alice") : QStringLiteral("Chromium — Person 1"));

        const SeenMessage first = import_profile(profile);
        QCOMPARE(first.title, QStringLiteral("Import finished"));
        // Two bookmarks and two history addresses are web pages. The remaining two bookmarks and
        // one history address are added up in a single count of skipped entries, 2 + 1 = 3.
        QCOMPARE(first.text, QStringLiteral("Bookmarks: 2 bookmarks imported.\nHistory: 2 addresses imported.\n"
                                            "Skipped: 3 entries (addresses that are not web pages, or entries of "
                                            "the wrong shape)."));
        const QVariantList records = bookmarks->get_bookmarks();
        QCOMPARE(records.size(), 2);
        const QVariantMap news = records.at(0).toMap();
        QCOMPARE(news.value("url").toString(), QStringLiteral("https://news.example/"));
        QCOMPARE(news.value("title").toString(), QStringLiteral("News"));
        QCOMPARE(news.value("folder").toString(), top_folder + QStringLiteral("/Daily/Morning"));
        QCOMPARE(news.value("tags").toString(), tags);
        QCOMPARE(news.value("time").toString(), bookmark_time(added_time));
        const QVariantMap tools = records.at(1).toMap();
        QCOMPARE(tools.value("title").toString(), QStringLiteral("Tools <&>"));
        QCOMPARE(tools.value("folder").toString(), top_folder);

        const auto rows = history();
        QCOMPARE(int(rows.size()), 2);
        // Rows come back with the latest visit first. Three visits to the news address become one
        // row with a count of 3, dated by the latest of them, added_time + 300.
        QCOMPARE(rows[0].url, QStringLiteral("https://news.example/"));
        QCOMPARE(rows[0].title, QStringLiteral("News"));
        QCOMPARE(rows[0].visit_count, 3);
        QCOMPARE(rows[0].visit_time, history_time(added_time + 300));
        QCOMPARE(rows[1].url, QStringLiteral("http://old.example/page"));
        QCOMPARE(rows[1].visit_time, history_time(1500000000));
        EnhancedHistoryManager manager(history_path());
        QCOMPARE(manager.get_frequent_sites()->at(0).visit_count, 3);

        // Addresses already stored move to a count of their own, while the three unusable ones are
        // skipped and counted again. The visit count must stay at 3: adding the visits once more
        // would give 6.
        const SeenMessage again = import_profile(profile);
        QCOMPARE(again.text, QStringLiteral("Bookmarks: 0 bookmarks imported (2 already here).\n"
                                            "History: 0 addresses imported (2 already here).\n"
                                            "Skipped: 3 entries (addresses that are not web pages, or entries of "
                                            "the wrong shape)."));
        QCOMPARE(bookmarks->get_bookmarks(), records);
        const auto rows_again = history();
        QCOMPARE(int(rows_again.size()), 2);
        QCOMPARE(rows_again[0].visit_count, 3);
        QCOMPARE(manager.get_frequent_sites()->at(0).visit_count, 3);
    }

    void visits_made_here_and_there_keep_the_larger_count_and_the_later_time()
    {
        {
            // Five visits of our own stand against three in the profile. The larger count wins, so
            // 5 is expected and not 5 + 3 = 8. The inner block ends this manager before the import
            // starts.
            EnhancedHistoryManager manager(history_path());
            for (int visit = 0; visit < 5; ++visit)
                QVERIFY(manager.add_to_history(QStringLiteral("https://news.example/"), QStringLiteral("Ours")));
        }
        write_firefox_profile(QDir::homePath(), QStringLiteral("alice"), sample());
        import_profile(only_profile());
        const auto rows = history();
        QCOMPARE(rows[0].url, QStringLiteral("https://news.example/"));
        QCOMPARE(rows[0].title, QStringLiteral("Ours"));
        QCOMPARE(rows[0].visit_count, 5);
        QVERIFY(rows[0].visit_time > history_time(added_time + 300));
        QCOMPARE(rows[1].url, QStringLiteral("http://old.example/page"));
    }

    void only_what_is_ticked_comes_over()
    {
        write_chromium_profile(QDir::homePath(), QStringLiteral("Person 1"), sample());
        // The two flags are bookmarks and history, in that order. A kind left out gets no line in
        // the message, which is why the history line comes first here.
        const SeenMessage seen = import_profile(only_profile(), ImportKinds{false, true});
        QCOMPARE(seen.text.split('\n').first(), QStringLiteral("History: 2 addresses imported."));
        QVERIFY(bookmarks->get_bookmarks().isEmpty());
        QCOMPARE(int(history().size()), 2);
    }

    void a_locked_database_is_read_and_the_profile_left_as_it_was()
    {
        const QString places = write_firefox_profile(QDir::homePath(), QStringLiteral("alice"), sample());
        const QString folder = QFileInfo(places).path();
        const QByteArray before = digest_of_folder(folder);
        // As Firefox holds it while running: exclusively, for its whole session.
        {
            QSqlDatabase db = connect_to(QStringLiteral("holder"), places);
            QSqlQuery lock(db);
            // EXCLUSIVE locking mode makes the connection keep its locks after a transaction, and
            // BEGIN EXCLUSIVE takes them at once without waiting for a write.
            QVERIFY(lock.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            // A second connection proves that the lock really holds, as the import could otherwise
            // succeed without having met one. With a busy timeout of 0 its read fails at once.
            QSqlDatabase other = connect_to(QStringLiteral("other"), places, QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QVERIFY2(!QSqlQuery(other).exec(QStringLiteral("SELECT COUNT(*) FROM moz_places")),
                     "the file is locked against other readers");
            other.close();

            const SeenMessage seen = import_profile(only_profile());
            QCOMPARE(seen.title, QStringLiteral("Import finished"));
            QCOMPARE(bookmarks->get_bookmarks().size(), 2);
            lock.exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        // Compared once both connections are closed. A changed byte or an extra file, such as a
        // copy or a journal left behind, would alter the digest.
        QCOMPARE(digest_of_folder(folder), before);
    }

    void a_recent_change_in_the_write_ahead_log_comes_over_too()
    {
        const QString places = write_firefox_profile(QDir::homePath(), QStringLiteral("alice"), sample());
        {
            QSqlDatabase db = connect_to(QStringLiteral("writer"), places);
            QSqlQuery query(db);
            // In WAL mode new rows go to the -wal file first. Turning off automatic checkpoints
            // keeps them there, so an import that read places.sqlite alone would miss the late
            // address.
            QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
            QVERIFY(query.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
            QVERIFY(query.exec(QStringLiteral("INSERT INTO moz_places (id, url, title) VALUES (99, 'https://late.example/', 'Late')")));
            // Visit dates are in microseconds: 1800000000000000 is 1800000000 seconds, later than
            // the visits of the sample, so this address must be the first row.
            QVERIFY(query.exec(QStringLiteral("INSERT INTO moz_historyvisits (place_id, visit_date) VALUES (99, 1800000000000000)")));
            QVERIFY(QFileInfo(places + "-wal").size() > 0);
            // The import has to run while the writer is open, because closing the last connection
            // moves the log into the database and deletes it.
            import_profile(only_profile(), ImportKinds{false, true});
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
        QCOMPARE(history().at(0).url, QStringLiteral("https://late.example/"));
    }

    void a_damaged_or_foreign_profile_fails_plainly_and_changes_nothing_data()
    {
        QTest::addColumn<bool>("firefox");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("places.sqlite that is no database")
            << true << "places.sqlite" << QByteArray(4096, 'x') << "is damaged or not the file it should be";
        QTest::newRow("places.sqlite of another program")
            << true << "places.sqlite" << foreign_database() << "(no such table: moz_bookmarks)";
        QTest::newRow("Bookmarks that is no JSON")
            << false << "Bookmarks" << QByteArray("{\"roots\": [1, 2") << "is damaged or not a bookmark file";
        QTest::newRow("Bookmarks without roots")
            << false << "Bookmarks" << QByteArray("[\"roots\"]") << "it has no bookmark roots";
        // Begins like an SQLite file and goes on with filler, so a look at the first few letters
        // is not enough to reject it.
        QTest::newRow("History that is no database")
            << false << "History" << QByteArray("SQLite format 3") + QByteArray(4096, '\x7f')
            << "is damaged or not the file it should be";
    }

    void a_damaged_or_foreign_profile_fails_plainly_and_changes_nothing()
    {
        QFETCH(bool, firefox);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString written = firefox ? write_firefox_profile(QDir::homePath(), QStringLiteral("alice"), sample())
                                        : write_chromium_profile(QDir::homePath(), QStringLiteral("Person 1"), sample());
        // write_firefox_profile() returns the path of places.sqlite, write_chromium_profile() the
        // profile folder, so the folder is derived in two ways.
        const QDir folder = firefox ? QFileInfo(written).dir() : QDir(written);
        // Only one file of a whole profile is replaced. In the History row the bookmarks can still
        // be read, yet they must not come over either: an import is all or nothing.
        QVERIFY(write_file(folder.filePath(file), content));
        {
            EnhancedHistoryManager manager(history_path());
            QVERIFY(manager.add_to_history(QStringLiteral("https://mine.example/"), QStringLiteral("Mine")));
        }
        bookmarks->add_bookmark(QStringLiteral("https://mine.example/"), QStringLiteral("Mine"));
        const QVariantList stored = bookmarks->get_bookmarks();

        const SeenMessage seen = import_profile(only_profile());
        QCOMPARE(seen.title, QStringLiteral("Import failed"));
        QVERIFY2(seen.text.contains(folder.filePath(file)) && seen.text.contains(reason), qPrintable(seen.text));
        QVERIFY(seen.text.endsWith(QStringLiteral("Nothing was imported.")));
        QCOMPARE(bookmarks->get_bookmarks(), stored);
        QCOMPARE(int(history().size()), 1);
    }

    void bookmarks_of_unexpected_shape_are_skipped_and_counted()
    {
        const QString folder = write_chromium_profile(QDir::homePath(), QStringLiteral("Person 1"), {});
        QFile odd(QStringLiteral(TARNEL_IMPORT_FIXTURES "/odd_bookmarks.json"));
        QVERIFY(odd.open(QIODevice::ReadOnly));
        QVERIFY(write_file(QDir(folder).filePath("Bookmarks"), odd.readAll()));
        const SeenMessage seen = import_profile(only_profile(), ImportKinds{true, false});
        QCOMPARE(seen.text, QStringLiteral("Bookmarks: 1 bookmark imported.\nSkipped: 5 entries (addresses that "
                                           "are not web pages, or entries of the wrong shape)."));
        const QVariantMap good = bookmarks->get_bookmarks().at(0).toMap();
        QCOMPARE(good.value("url").toString(), QStringLiteral("https://good.example/"));
        QCOMPARE(good.value("folder").toString(), QStringLiteral("Bar"));
        QVERIFY2(!good.contains("time"), "a date that is no number gives no time");
    }

    void a_canceled_merge_leaves_the_history_as_it_was()
    {
        EnhancedHistoryManager manager(history_path());
        QVERIFY(manager.add_to_history(QStringLiteral("https://mine.example/"), QStringLiteral("Mine")));
        std::vector<HistoryVisit> visits;
        for (int i = 0; i < 2000; ++i)
            visits.push_back({QStringLiteral("https://site%1.example/").arg(i), QStringLiteral("Site"),
                              history_time(added_time), 2});
        visits.push_back({QStringLiteral("https://mine.example/"), QStringLiteral("Theirs"), history_time(added_time), 9});
        // The callback gets the progress so far and stops the merge by returning false, here from
        // 1500 on, with 2001 visits given. What was merged up to then must be undone, leaving our
        // single row with its count of 1.
        QVERIFY(!manager.merge_visits(visits, [](int done) { return done < 1500; }));
        const auto rows = manager.get_history().value();
        QCOMPARE(int(rows.size()), 1);
        QCOMPARE(rows[0].visit_count, 1);
        QCOMPARE(manager.get_frequent_sites()->at(0).visit_count, 1);
        // Merging again without a stop brings in the 2000 new addresses. Ours is not among the
        // results, as it was already there, but its count becomes 9, the larger of 1 and 9.
        const auto merged = manager.merge_visits(visits, [](int) { return true; });
        QVERIFY(merged);
        QCOMPARE(int(merged->size()), 2000);
        QCOMPARE(manager.get_frequent_sites()->at(0).visit_count, 9);
    }

    void cancel_in_the_progress_dialog_brings_nothing_over()
    {
        std::atomic_bool reading{true};
        ImportedData data;
        data.bookmarks.push_back({QStringLiteral("https://x.example/"), QStringLiteral("X"), {}, {}, {}});
        // Here the count comes before the time, the other way round than in HistoryVisit.
        data.visits.push_back({QStringLiteral("https://x.example/"), QStringLiteral("X"), 1, QDateTime::currentDateTimeUtc()});
        // The reader is held in its loop until the click has been made, so the run is canceled
        // while still reading. It works in another thread and captures reading and data by
        // reference, so both have to outlive it.
        auto *run = new ImportRun(
            [&](QString *) -> std::optional<ImportedData> {
                while (reading)
                    QThread::msleep(5);
                return data;
            },
            ImportKinds{}, history_path(), &window);
        QSignalSpy done(run, &ImportRun::done);
        run->start(QStringLiteral("Importing"));
        auto *progress = window.findChild<QProgressDialog *>();
        QVERIFY(progress && progress->isVisible());
        QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
        // Once released, the reader still returns usable data, and the canceled run has to drop
        // it. done is expected after a cancel too.
        reading = false;
        QVERIFY(done.wait());
        QVERIFY(!window.findChild<QProgressDialog *>());
        QVERIFY(bookmarks->get_bookmarks().isEmpty());
        QVERIFY(history().empty());
    }

    void profiles_are_found_where_each_family_keeps_them()
    {
        write_firefox_profile(QDir::homePath(), QStringLiteral("alice"), sample());
        write_chromium_profile(QDir::homePath(), QStringLiteral("Work"), sample());
        // A profile the list names but that holds nothing is not offered.
        QFile ini(QDir::home().filePath(".mozilla/firefox/profiles.ini"));
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("\n[Profile1]\nName=empty, with a comma\nIsRelative=1\nPath=nothing.here\n");
        ini.close();
        QDir(QDir::home().filePath(".config/chromium")).mkpath("Profile 2");
        // An empty History file is enough for the folder to be offered. No display name was given
        // for it, so the label is the name of the folder.
        QVERIFY(write_file(QDir::home().filePath(".config/chromium/Profile 2/History"), QByteArray()));
        QStringList labels;
        for (const BrowserProfile &profile : find_browser_profiles(QDir::homePath()))
            labels << profile.label();
        QCOMPARE(labels, (QStringList{"Firefox — alice", "Chromium — Work", "Chromium — Profile 2"}));
        QString problem;
        const auto counted = count_profile(find_browser_profiles(QDir::homePath()).at(0), &problem);
        QVERIFY2(counted, qPrintable(problem));
        // These count what the profile holds before anything is skipped: all four bookmarks, and
        // three history addresses, not their five visits.
        QCOMPARE(counted->bookmarks, 4);
        QCOMPARE(counted->history, 3);
    }
};

TARNEL_TEST_MAIN(BrowserImportTest)
#include "tst_browser_import.moc"
