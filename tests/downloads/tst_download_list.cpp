/*
 * Drives the download list alone, with no browser window and no real transfer, by calling what a
 * transfer would call: add, update, then finish, with pause, cancel or clear in between. Each test
 * makes its own DownloadManager but reads time from one clock field, which the tests move by hand,
 * so rates and averages come out as exact numbers. Results are read back from the row's texts and
 * colours, the record kept on the row, the buttons and the signals. Entries are held by the tests
 * through their own pointers, which is how one can still be used after the list has dropped it.
 */
#include "downloads/download_manager.h"
#include "support/files.h"
#include "support/test_main.h"

#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// Column 1 reads as empty text because it holds a progress bar widget. The others are file name,
// size, start time, status and rate, in the order the expected lists below use.
QStringList columns(const DownloadEntryPtr &entry)
{
    QStringList texts;
    for (int c = 0; c < 6; ++c)
        texts << entry->row->text(c);
    return texts;
}

}  // namespace

// Qt Test runs the slots in declared order on one object, so time added in one test stays added in
// the next. The two tests that expect 09:05:07 as the start time therefore have to come before the
// ones that leave the clock later.
class DownloadListTest : public QObject
{
    Q_OBJECT

    QDateTime now = QDateTime(QDate(2026, 12, 16), QTime(9, 5, 7));
    QTemporaryDir folder;

    std::unique_ptr<DownloadManager> make_list()
    {
        // The clock is a callback that captures this, so a change to now reaches a list that
        // already exists. The list must not outlive the test object.
        return std::make_unique<DownloadManager>(nullptr, [this] { return now; });
    }

private slots:
    void a_new_entry_starts_plain()
    {
        auto list = make_list();
        QSignalSpy started(list.get(), &DownloadManager::downloadStarted);
        const auto entry = list->add_download("/d/file.zip", "http://h/file.zip");
        QCOMPARE(started.size(), 1);
        QCOMPARE(columns(entry), (QStringList{"file.zip", "", "Unknown", "09:05:07", "Starting...", "0 KB/s"}));
        // The bar is a widget laid over the cell, not item text, so it is fetched through
        // itemWidget. The cast gives null if the cell has none, hence the check of bar before its
        // value.
        auto *bar = qobject_cast<QProgressBar *>(list->downloads_list->itemWidget(entry->row, 1));
        QVERIFY(bar && bar->value() == 0 && bar->isTextVisible());
        // isHidden reads the bar's own hidden state, while isVisible would also depend on whether
        // the list window is on screen. Adding an entry alone leaves the overall bar hidden; the
        // first update reveals it, as the next test shows.
        QVERIFY(list->overall_progress->isHidden());
        // The row carries a copy of the record under UserRole, so it has to be stored again
        // whenever the record changes. The next test checks that with the received count.
        const auto record = entry->row->data(0, Qt::UserRole).value<DownloadInfo>();
        QCOMPARE(record.url, QStringLiteral("http://h/file.zip"));
        QCOMPARE(list->windowTitle(), QStringLiteral("Downloads"));
    }

    void progress_rate_and_status()
    {
        auto list = make_list();
        const auto entry = list->add_download("/d/f", "u");
        list->update_download(entry, 100, 0);  // no total: only the record and the bar count
        QCOMPARE(columns(entry).mid(2), (QStringList{"Unknown", "09:05:07", "Starting...", "0 KB/s"}));
        QVERIFY(!list->overall_progress->isHidden());
        QCOMPARE(list->overall_progress->format(), QStringLiteral("Completed: 0/1"));

        now = now.addMSecs(500);  // exactly half a second: no new rate
        list->update_download(entry, 1024, 4096);
        // Status and size react at once, but the rate waits for more than half a second. No rate
        // has been measured yet, so the text turns from the initial "0 KB/s" into a formatted
        // zero, "0.0 B/s".
        QCOMPARE(columns(entry).mid(2), (QStringList{"4.0 KB", "09:05:07", "Downloading", "0.0 B/s"}));
        QCOMPARE(qobject_cast<QProgressBar *>(list->downloads_list->itemWidget(entry->row, 1))->value(), 25);

        now = now.addMSecs(501);  // 1.001 s since adding, 2048 bytes since then
        list->update_download(entry, 2048, 4096);
        // 2048 bytes over 1.001 s is about 2046 B/s, or 1.998 KB/s, which rounds to 2.0. The
        // update at 500 ms must not have restarted the interval, or only 1024 bytes over 0.501 s
        // would count.
        QCOMPARE(entry->row->text(5), QStringLiteral("2.0 KB/s"));
        now = now.addMSecs(100);
        list->update_download(entry, 4000, 4096);
        // Only 100 ms have passed, so the old rate stands. Measured now, 1952 bytes in 0.1 s would
        // read 19.1 KB/s. The received count is not held back in the same way.
        QCOMPARE(entry->row->text(5), QStringLiteral("2.0 KB/s"));
        QCOMPARE(entry->row->data(0, Qt::UserRole).value<DownloadInfo>().received, qint64(4000));
    }

    void a_finished_download_shows_its_average_speed_since_it_last_resumed()
    {
        auto list = make_list();
        const auto quick = list->add_download("/d/quick", "u");
        now = now.addMSecs(250);  // quicker than one rate interval
        list->update_download(quick, 1024 * 1024, 2 * 1024 * 1024);
        list->finish_download(quick);
        // The last update reported 1 MB of 2 MB, yet 8.0 MB/s is 2 MB over 0.25 s: a successful
        // end counts the full size, not the last report.
        QCOMPARE(quick->row->text(5), QStringLiteral("8.0 MB/s"));

        const auto resumed = list->add_download("/d/resumed", "u");
        // pause_resume_download takes no entry and acts on the current row, so the row has to be
        // selected first.
        list->downloads_list->setCurrentItem(resumed->row);
        now = now.addSecs(1);
        list->update_download(resumed, 1000, 5096);
        list->pause_resume_download();
        now = now.addSecs(60);  // paused for a minute
        list->pause_resume_download();
        now = now.addSecs(2);
        list->update_download(resumed, 5096, 5096);
        list->finish_download(resumed);
        QCOMPARE(resumed->row->text(5), QStringLiteral("2.0 KB/s"));  // 4096 bytes in the 2 s since resuming

        const auto failed = list->add_download("/d/failed", "u");
        now = now.addSecs(1);
        list->update_download(failed, 100, 5096);
        const QString last_rate = failed->row->text(5);
        // The extra second makes an average differ from the last measured rate, so the comparison
        // below would notice if one were worked out.
        now = now.addSecs(1);
        list->finish_download(failed, false);
        QCOMPARE(failed->row->text(5), last_rate);  // no average made up for a failure
    }

    void endings_colour_the_row()
    {
        auto list = make_list();
        const auto good = list->add_download("/d/good", "u");
        const auto bad = list->add_download("/d/bad", "u");
        const auto canceled = list->add_download("/d/canceled", "u");
        QSignalSpy finished(list.get(), &DownloadManager::downloadFinished);
        list->finish_download(good);
        list->finish_download(bad, false);
        list->downloads_list->setCurrentItem(canceled->row);
        list->cancel_download();
        QCOMPARE(canceled->row->text(4), QStringLiteral("Canceled"));
        QCOMPARE(canceled->row->background(3).color(), QColor(255, 240, 240));
        QVERIFY(list->downloads_list->itemWidget(canceled->row, 1));  // keeps its bar until the end
        // The transfer ends after the cancel and reports failure. The row must keep "Canceled" and
        // not turn to "Failed", which is checked below.
        list->finish_download(canceled, false);

        QCOMPARE(good->row->text(4), QStringLiteral("Completed"));
        QCOMPARE(good->row->background(5).color(), QColor(220, 255, 220));
        QCOMPARE(bad->row->text(4), QStringLiteral("Failed"));
        QCOMPARE(bad->row->background(0).color(), QColor(255, 220, 220));
        QCOMPARE(canceled->row->text(4), QStringLiteral("Canceled"));
        // The bar goes away when an entry finishes, in contrast to the canceled row above, which
        // still had its bar before its finish call.
        QVERIFY(!list->downloads_list->itemWidget(good->row, 1));
        QCOMPARE(finished.size(), 3);
        // The count takes in each ended entry, so the failed and the canceled one make it 3/3
        // along with the good one.
        QCOMPARE(list->overall_progress->format(), QStringLiteral("Completed: 3/3"));
    }

    void paused_then_canceled_reads_paused()
    {
        auto list = make_list();
        const auto entry = list->add_download("/d/f", "u");
        list->downloads_list->setCurrentItem(entry->row);
        QVERIFY(list->pause_btn->isEnabled() && list->cancel_btn->isEnabled() && !list->open_btn->isEnabled());
        list->pause_resume_download();
        QCOMPARE(list->pause_btn->text(), QStringLiteral("Resume"));
        QCOMPARE(entry->row->text(4), QStringLiteral("Paused"));
        // Canceling a paused entry leaves its status at "Paused", and a late progress report must
        // not turn it back to "Downloading".
        list->cancel_download();
        list->update_download(entry, 10, 100);
        QCOMPARE(entry->row->text(4), QStringLiteral("Paused"));
        list->pause_resume_download();  // canceled: left alone
        QCOMPARE(list->pause_btn->text(), QStringLiteral("Resume"));
    }

    void open_needs_a_finished_existing_file()
    {
        auto list = make_list();
        const QString path = folder.filePath("there.txt");
        QVERIFY(testsupport::write_file(path, QByteArray()));
        const auto entry = list->add_download(path, "u");
        // Ended as a failure, and the file is empty: Open depends on the entry having finished and
        // the path existing, not on success or content.
        list->finish_download(entry, false);
        // Selecting the row that is already current emits no change, so the selection passes
        // through nothing to have the button states worked out again. The same is done after the
        // file is removed.
        list->downloads_list->setCurrentItem(nullptr);
        list->downloads_list->setCurrentItem(entry->row);
        QVERIFY(list->open_btn->isEnabled());
        QVERIFY(!list->pause_btn->isEnabled());
        QFile::remove(path);
        list->downloads_list->setCurrentItem(nullptr);
        QVERIFY(!list->open_btn->isEnabled());
        list->downloads_list->setCurrentItem(entry->row);
        QVERIFY(!list->open_btn->isEnabled());
    }

    void clearing_keeps_running_entries_usable()
    {
        auto list = make_list();
        const auto done = list->add_download("/d/done", "u");
        const auto running = list->add_download("/d/running", "u");
        const auto canceled = list->add_download("/d/canceled", "u");
        list->finish_download(done);
        list->downloads_list->setCurrentItem(canceled->row);
        list->cancel_download();
        // Drops the finished entry and also the canceled one, although finish_download was not
        // called for the latter. What is left is one running entry, hence 0/1.
        list->clear_completed();
        QCOMPARE(list->downloads.size(), 1);
        QCOMPARE(list->downloads.first(), running);
        QCOMPARE(list->overall_progress->format(), QStringLiteral("Completed: 0/1"));

        list->clear_all_downloads();
        QVERIFY(list->downloads.isEmpty());
        QVERIFY(list->overall_progress->isHidden());
        QCOMPARE(list->downloads_list->topLevelItemCount(), 0);
        // The cleared transfer still reports; only its own record changes.
        QSignalSpy finished(list.get(), &DownloadManager::downloadFinished);
        list->update_download(running, 5, 10);
        list->finish_download(running);
        QCOMPARE(finished.size(), 1);
        QVERIFY(running->download_info.finished);
    }
};

TARNEL_TEST_MAIN(DownloadListTest)
#include "tst_download_list.moc"
