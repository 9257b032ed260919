/*
 * Checks that visits handed to a recorder reach the SQLite file in spite of a lock, the recorder's
 * destruction or the killing of the writing process. Before each test, init picks a new database
 * path; the test then writes through a recorder or a child process. Results are read back over a
 * separate raw connection, so the comparisons see what the file holds and not what the writer
 * reports.
 */
#include "stores/enhanced_history_manager.h"
#include "stores/history_recorder.h"
#include "support/raw_connection.h"
#include "support/test_main.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using Reader = testsupport::RawConnection;

class HistoryRecorderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QString path;

private slots:
    void init()
    {
        static int count = 0;
        // The static counter outlives the call, so the first test gets history-1.db, the next
        // history-2.db, and no rows carry over.
        path = QDir(folder.path()).filePath(QStringLiteral("history-%1.db").arg(++count));
        EnhancedHistoryManager made(path);
    }

    // Visits that meet a locked file wait, in order, and are all written once
    // the lock is gone; the one who records them never waits.
    void visits_wait_out_a_lock_in_order()
    {
        HistoryRecorder recorder(path);
        QStringList problems;
        connect(&recorder, &HistoryRecorder::problem, this, [&problems](const QString &text) { problems << text; });
        {
            Reader locker(path);
            QVERIFY(locker.succeeds(QStringLiteral("BEGIN EXCLUSIVE")));
            for (int i = 1; i <= 3; ++i)
                recorder.record(QStringLiteral("https://a.example/%1").arg(i), QStringLiteral("Page %1").arg(i));
            // The lock is released only after the problem has been reported, so the visits are
            // sure to have met it.
            QTRY_VERIFY_WITH_TIMEOUT(!problems.isEmpty(), 30000);
            QVERIFY2(problems.first().startsWith(QLatin1String("History is busy")), qPrintable(problems.first()));
            QVERIFY(locker.succeeds(QStringLiteral("ROLLBACK")));
        }
        const auto written = [this] {
            return Reader(path).column(QStringLiteral("SELECT title FROM history ORDER BY id"));
        };
        // Polled, because the writes happen some time after the rollback; ordering by id shows the
        // order of insertion.
        QTRY_COMPARE_WITH_TIMEOUT(written(), (QStringList{"Page 1", "Page 2", "Page 3"}), 30000);
    }

    void what_is_queued_at_the_end_is_written()
    {
        {
            // The inner scope destroys the recorder before the count. Its destructor has to finish
            // all 50 writes, which is why the comparison below does not poll.
            HistoryRecorder recorder(path);
            for (int i = 0; i < 50; ++i)
                recorder.record(QStringLiteral("https://b.example/%1").arg(i), QStringLiteral("Last %1").arg(i));
        }
        QCOMPARE(Reader(path).column(QStringLiteral("SELECT count(*) FROM history")), QStringList{"50"});
    }

    void a_killed_writer_leaves_a_whole_file()
    {
        QProcess child;
        child.start(QStringLiteral(TARNEL_HISTORY_WRITER_CHILD), {path});
        QVERIFY(child.waitForStarted());
        // Killing waits until the child is well into its writes. An empty result gives value(0) as
        // an empty string, which counts as 0 and is polled again.
        QTRY_VERIFY_WITH_TIMEOUT(Reader(path).column(QStringLiteral("SELECT count(*) FROM history")).value(0).toInt() > 100,
                                 30000);
        child.kill();  // SIGKILL, in the middle of its writes
        QVERIFY(child.waitForFinished());
        const Reader reader(path);
        QCOMPARE(reader.column(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
        QVERIFY(reader.column(QStringLiteral("SELECT count(*) FROM history")).value(0).toInt() > 100);
    }
};

TARNEL_TEST_MAIN(HistoryRecorderTest)
#include "tst_history_recorder.moc"
