/*
 * Runs whole downloads through real browser windows against a local test server and checks the
 * files on disk, the list, the status bar and the indicator. A test usually opens a window, loads
 * a /download address in its current page, waits for the entry that appears and then waits for it
 * to finish. Size and delay in the address decide how long a transfer runs, which lets tests
 * pause, cancel or close a window in the middle. Dialogs block the code that opens them, so their
 * answers are set up before the step that brings them up. The download folder and the settings are
 * shared by all tests and put back before each one.
 */
#include "app/tarnel_browser.h"
#include "downloads/download_manager.h"
#include "settings/data_locations.h"
#include "settings/settings_stores.h"
#include "support/files.h"
#include "support/login_pages.h"
#include "support/modal_driver.h"
#include "support/notification_service.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTreeWidget>
#include <QWebEngineView>

using testsupport::OpenWindow;

namespace {

// Each byte depends on its position alone, through download_byte, so the right content for any
// size can be rebuilt here without asking the server. Comparing it with the file checks length and
// content together.
QByteArray expected_body(int size)
{
    QByteArray body(size, '\0');
    for (int i = 0; i < size; ++i)
        body[i] = testsupport::download_byte(std::size_t(i));
    return body;
}

QString in_downloads(const QString &name)
{
    return QDir(download_folder()).filePath(name);
}

// Writes straight to the settings store. Tests that need a value other than the one from init set
// it before they open their window.
void set_setting(const QString &key, const QVariant &value)
{
    stores::open(stores::settings)->setValue(key, value);
}

// Clicks the button of that text in the next "Downloads in Progress" box.
void answer_running_downloads(const QString &button, QString *asked)
{
    // This only registers the handler and returns, so it has to come before the close that raises
    // the question. The button text is copied into the handler, but asked stays a pointer, so the
    // caller's string must live until the box has shown.
    testsupport::when_modal_shows("QMessageBox", [button, asked](QWidget *dialog) {
        auto *box = static_cast<QMessageBox *>(dialog);
        *asked = box->text();
        for (QAbstractButton *choice : box->buttons()) {
            if (choice->text() == button) {
                choice->click();
                return;
            }
        }
        // With no button of that text the box is still dismissed, so a changed label ends in a
        // failed check and not in a test stuck behind a modal box.
        box->reject();
    });
}

// QDir::Files without QDir::Hidden leaves out folders and hidden files, so a leftover with a
// leading dot would not be listed on Unix.
QStringList download_folder_files()
{
    return QDir(download_folder()).entryList(QDir::Files);
}

}  // namespace

// One server serves all the tests, while each test opens its own windows. Windows close when their
// OpenWindow leaves scope, so a test that needs a window to receive something must keep it in a
// local variable.
class DownloadsTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

    QUrl download_url(const QString &name, int size = 300000, int delay_ms = 0, bool chunked = false) const
    {
        QUrl url = server.url(QStringLiteral("/download"));
        QUrlQuery query;
        // QUrlQuery takes values as already encoded, so the name is encoded first: "../../x" goes
        // out as "..%2F..%2Fx" and arrives as one value. The encoded bytes are plain ASCII, which
        // makes fromLatin1 exact.
        query.addQueryItem(QStringLiteral("name"), QString::fromLatin1(QUrl::toPercentEncoding(name)));
        query.addQueryItem(QStringLiteral("size"), QString::number(size));
        query.addQueryItem(QStringLiteral("delay_ms"), QString::number(delay_ms));
        // The key is added only when wanted, so ordinary addresses do not carry it.
        if (chunked)
            query.addQueryItem(QStringLiteral("chunked"), QStringLiteral("1"));
        url.setQuery(query);
        return url;
    }

    // Starts a download from the window's page and waits for its entry.
    static DownloadEntryPtr start(TarnelBrowser *window, const QUrl &url)
    {
        // The list may already hold entries, so a new one is recognised by the count going above
        // what it was before the load. The newest entry is the last in the list.
        const int before = window->download_manager->downloads.size();
        window->current_web_view()->load(url);
        // After 30 s without an entry the result is null. A QVERIFY cannot be used here because it
        // returns no value, so callers have to check the pointer before they use it.
        if (!QTest::qWaitFor([&] { return window->download_manager->downloads.size() > before; }, 30000))
            return nullptr;
        return window->download_manager->downloads.last();
    }

    // Closes a new window while its download of `name` runs, answering the
    // question about it with `button`; what the question said goes to `asked`.
    void close_while_downloading(const QString &name, int size, int delay_ms, const QString &button, QString *asked)
    {
        OpenWindow window;
        const auto entry = start(window.get(), download_url(name, size, delay_ms));
        // A failing QVERIFY leaves only this helper and the calling test goes on, so callers check
        // the result of the close themselves.
        QVERIFY(entry);
        // Some bytes must have arrived before the close, so that the window really has a running
        // download to ask about.
        QTRY_VERIFY_WITH_TIMEOUT(entry->download_info.received > 0, 30000);
        answer_running_downloads(button, asked);
        window.close_and_wait();
    }

    static bool wait_finished(const DownloadEntryPtr &entry)
    {
        // A null entry gives false at once, so the result of start can be passed in unchecked.
        // True means only that the entry has ended: a failed or canceled one counts too, and
        // success is judged by the status text or the file.
        return entry && QTest::qWaitFor([&] { return entry->download_info.finished; }, 60000);
    }

private slots:
    // Runs once before all tests. The home page is served locally, so new windows open on a page
    // whose title, "Home", tests can wait for. The form page gives one test a text field to type
    // into.
    void initTestCase()
    {
        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
        server.add_page("/form", "<html><head><title>Form</title></head><body>"
                                 "<textarea id=\"note\"></textarea></body></html>");
    }

    void init()
    {
        // Runs before each test. Expected names such as "report (1).pdf" hold only if the folder
        // starts empty. removeRecursively deletes the folder itself too, hence the mkpath.
        QDir(download_folder()).removeRecursively();
        QDir().mkpath(download_folder());
        // With notices and the save dialog off, a plain download brings up no window that would
        // have to be answered. Tests about those turn them on themselves.
        set_setting(keys::download_notifications, false);
        set_setting(keys::download_ask, false);
        set_setting(keys::download_path, QString());
    }

    void a_download_lands_whole_under_its_suggested_name()
    {
        OpenWindow window;
        const auto entry = start(window.get(), download_url(QStringLiteral("report.pdf")));
        QVERIFY(entry);
        // Nothing in the test opened the list, so starting a download must have shown it.
        QVERIFY(window->download_manager->isVisible());
        QVERIFY(wait_finished(entry));
        QCOMPARE(entry->row->text(4), QStringLiteral("Completed"));
        QCOMPARE(entry->download_info.path, in_downloads(QStringLiteral("report.pdf")));
        QCOMPARE(testsupport::read_file(entry->download_info.path), expected_body(300000));
        QCOMPARE(window->status_bar->currentMessage(), QStringLiteral("Download completed"));
        QCOMPARE(window->download_indicator->toolTip(), QStringLiteral("No active downloads"));
    }

    void taken_names_get_a_number_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("second");
        QTest::newRow("report.pdf") << "report.pdf" << "report (1).pdf";
        QTest::newRow("README") << "README" << "README (1)";
        QTest::newRow(".profile") << ".profile" << ".profile (1)";
        QTest::newRow("archive.tar.gz") << "archive.tar.gz" << "archive.tar (1).gz";
        // An empty name becomes "download", so the first file takes that and the second gets
        // "download (1)".
        QTest::newRow("no name") << "" << "download (1)";
        QTest::newRow("climbing out of the folder") << "../../x" << "x (1)";
        QTest::newRow("a folder part") << "a/b" << "b (1)";
    }

    void taken_names_get_a_number()
    {
        QFETCH(QString, name);
        QFETCH(QString, second);
        OpenWindow window;
        // The first download has to be finished and on disk before the second starts. Names
        // clashing while both still run are covered by the next test.
        const auto first = start(window.get(), download_url(name, 1000));
        QVERIFY(wait_finished(first));
        const auto next = start(window.get(), download_url(name, 1000));
        QVERIFY(wait_finished(next));
        QCOMPARE(next->download_info.path, in_downloads(second));
        QCOMPARE(testsupport::read_file(next->download_info.path), expected_body(1000));
        // For "../../x" the first file must lie in the download folder itself, not two levels
        // above it.
        QCOMPARE(QFileInfo(first->download_info.path).absolutePath(), QDir(download_folder()).absolutePath());
    }

    void two_downloads_of_one_name_keep_both_files()
    {
        OpenWindow window;
        // Slow enough that the first is still being written when the second starts.
        const auto first = start(window.get(), download_url(QStringLiteral("same.bin"), 1000000, 400));
        // start loads into the current page, so the new tab makes the second download come from
        // another page. Waiting for the title makes sure that tab is current and loaded.
        window->add_new_tab(server.titled(QStringLiteral("Second")));
        QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("Second"), 30000);
        const auto second = start(window.get(), download_url(QStringLiteral("same.bin"), 1000000, 400));
        QVERIFY(first && second);
        // Proves the overlap: the second path was chosen while the first file was still
        // incomplete. Had the first already ended, the test would only repeat the one before.
        QVERIFY(!first->download_info.finished);
        QCOMPARE(window->download_indicator->toolTip(), QStringLiteral("2 active download(s)"));
        QCOMPARE(window->download_indicator->styleSheet(), QStringLiteral("color: #4a90e2;"));
        QVERIFY(wait_finished(first) && wait_finished(second));
        QCOMPARE(first->download_info.path, in_downloads(QStringLiteral("same.bin")));
        QCOMPARE(second->download_info.path, in_downloads(QStringLiteral("same (1).bin")));
        QCOMPARE(testsupport::read_file(first->download_info.path), expected_body(1000000));
        QCOMPARE(testsupport::read_file(second->download_info.path), expected_body(1000000));
    }

    void asking_uses_the_chosen_path_or_cancels()
    {
        set_setting(keys::download_ask, true);
        OpenWindow window;
        const QString chosen = in_downloads(QStringLiteral("chosen.bin"));
        // The chosen file already exists, so a question about overwriting follows the file dialog.
        // The "old" content must be gone at the end.
        QVERIFY(testsupport::write_file(chosen, "old"));

        QString dialog_title;
        testsupport::answer_next_file_dialog(chosen, &dialog_title);
        testsupport::SeenMessage overwrite;
        // Both answers are set up before the download starts, since the dialogs come one after the
        // other while start is waiting.
        testsupport::answer_next_message_box(&overwrite, QMessageBox::Yes);
        const auto entry = start(window.get(), download_url(QStringLiteral("suggested.bin"), 2000));
        QVERIFY(wait_finished(entry));
        QCOMPARE(dialog_title, QStringLiteral("Save File"));
        QCOMPARE(entry->download_info.path, chosen);
        QCOMPARE(testsupport::read_file(chosen), expected_body(2000));

        bool declined = false;
        testsupport::when_modal_shows("QFileDialog", [&declined](QWidget *dialog) {
            // The handler gets a plain QWidget, so the reject slot is called by name without a
            // cast.
            QMetaObject::invokeMethod(dialog, "reject");
            declined = true;
        });
        // Loads directly and not through start, which would wait its full 30 s for an entry that
        // must not appear.
        window->current_web_view()->load(download_url(QStringLiteral("declined.bin"), 2000));
        QTRY_VERIFY_WITH_TIMEOUT(declined, 30000);
        // The one entry is the accepted download from the first half. Checking this after declined
        // is set means the dialog really came up and was turned down.
        QCOMPARE(window->download_manager->downloads.size(), 1);
        QVERIFY(!QFile::exists(in_downloads(QStringLiteral("declined.bin"))));
    }

    void notifications_fall_back_to_a_message_box()
    {
        set_setting(keys::download_notifications, true);
        OpenWindow window;
        testsupport::SeenMessage seen;
        // No notification service is set up in this test, so the notice is expected in a message
        // box. The box may come after the entry has finished, hence the separate wait for it
        // below.
        testsupport::accept_next_message_box(&seen);
        const auto entry = start(window.get(), download_url(QStringLiteral("note.txt"), 500));
        QVERIFY(wait_finished(entry));
        QTRY_VERIFY_WITH_TIMEOUT(seen.shown, 30000);
        QCOMPARE(seen.title, QStringLiteral("Download Complete"));
        QCOMPARE(seen.text, QStringLiteral("'note.txt' has been downloaded"));
    }

    void without_a_tray_the_notice_goes_to_the_notification_service()
    {
        set_setting(keys::download_notifications, true);
        testsupport::NotificationService service;
        QVERIFY(service.registered());
        OpenWindow window;
        bool boxed = false;
        // The box must not appear. If it does, it is noted and accepted, so that the test fails at
        // its last line and does not hang behind it.
        testsupport::when_modal_shows("QMessageBox", [&boxed](QWidget *box) {
            boxed = true;
            static_cast<QMessageBox *>(box)->accept();
        }, 3000);
        const auto entry = start(window.get(), download_url(QStringLiteral("quiet.txt"), 500));
        QVERIFY(wait_finished(entry));
        // The notice may arrive after the transfer has ended, so it is waited for. The cast gives
        // both sides of the comparison the same type.
        QTRY_COMPARE_WITH_TIMEOUT(int(service.received().size()), 1, 30000);
        QCOMPARE(service.received().front().summary, QStringLiteral("Download Complete"));
        QCOMPARE(service.received().front().body, QStringLiteral("'quiet.txt' has been downloaded"));
        QTest::qWait(3100);  // as long as a box would be looked for
        QVERIFY(!boxed);
    }

    void the_indicator_opens_the_list_and_a_tab_opened_only_to_download_closes()
    {
        OpenWindow window;
        QVERIFY(!window->download_manager->isVisible());
        QTest::mouseClick(window->download_indicator, Qt::LeftButton);
        QVERIFY(window->download_manager->isVisible());
        window->download_manager->hide();

        const int before = window->download_manager->downloads.size();
        window->add_new_tab(download_url(QStringLiteral("from-a-tab.txt"), 500));
        QTRY_COMPARE_WITH_TIMEOUT(window->download_manager->downloads.size(), before + 1, 30000);
        // The tab was opened on the download address and never showed a page, so it closes by
        // itself and only the first tab is left.
        QTRY_COMPARE(window->tab_widget->count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("Home"), 30000);
        // A download from a page that was already shown leaves the page.
        QWebEngineView *home = window->current_web_view();
        window->add_new_tab(server.titled(QStringLiteral("Shown")));
        QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("Shown"), 30000);
        QVERIFY(start(window.get(), download_url(QStringLiteral("from-a-page.txt"), 500)));
        // Two tabs are there already, so waiting for the count would pass at once. The pause gives
        // a wrong close time to happen before the count is checked.
        QTest::qWait(100);
        QCOMPARE(window->tab_widget->count(), 2);
        QVERIFY(window->tab_views().contains(home));
    }

    void progress_without_a_total_still_reaches_the_list()
    {
        OpenWindow window;
        // The spy is set up before the download starts, so it records each message the transfer
        // brings to the status bar.
        QSignalSpy messages(window->status_bar, &QStatusBar::messageChanged);
        const auto entry = start(window.get(), download_url(QStringLiteral("stream.bin"), 300000, 50, true));
        QVERIFY(wait_finished(entry));
        QCOMPARE(entry->download_info.received, qint64(300000));
        // While the size is unknown the total is zero or below; it may also be filled in with the
        // real size by the end. Both are accepted.
        QVERIFY(entry->download_info.total <= 0 || entry->download_info.total == 300000);
        // The "Downloading:" message is not shown while there is no total to measure progress
        // against.
        for (const QList<QVariant> &message : messages)
            QVERIFY(!message.at(0).toString().startsWith(QLatin1String("Downloading:")));
        QCOMPARE(testsupport::read_file(entry->download_info.path), expected_body(300000));
    }

    void cancel_stops_the_transfer()
    {
        OpenWindow window;
        const auto entry = start(window.get(), download_url(QStringLiteral("big.bin"), 20000000, 100));
        QVERIFY(entry);
        QTRY_VERIFY_WITH_TIMEOUT(entry->download_info.received > 0, 30000);
        // The cancel button acts on the current row, so the entry has to be selected before the
        // click. With 20 million bytes and a delay, the transfer is still far from done at that
        // point.
        window->download_manager->downloads_list->setCurrentItem(entry->row);
        window->download_manager->cancel_btn->click();
        QVERIFY(wait_finished(entry));
        QCOMPARE(entry->row->text(4), QStringLiteral("Canceled"));
        QVERIFY(entry->download_info.received < 20000000);
        // The transfer's end is reported as a failure, so the status bar says "Download failed"
        // while the row keeps "Canceled".
        QCOMPARE(window->status_bar->currentMessage(), QStringLiteral("Download failed"));
        QCOMPARE(window->download_indicator->toolTip(), QStringLiteral("No active downloads"));
        // The part that had already arrived must be gone as well.
        QVERIFY(!QFile::exists(in_downloads(QStringLiteral("big.bin"))));
    }

    void pause_and_resume_act_on_the_transfer()
    {
        OpenWindow window;
        const auto entry = start(window.get(), download_url(QStringLiteral("paused.bin"), 3000000, 50));
        QVERIFY(entry);
        QTRY_VERIFY_WITH_TIMEOUT(entry->download_info.received > 0, 30000);
        window->download_manager->downloads_list->setCurrentItem(entry->row);
        window->download_manager->pause_btn->click();
        // The transfer pointer is tested before use, and the click must pause the transfer itself,
        // not just change the row's text.
        QVERIFY(entry->transfer && entry->transfer->isPaused());
        window->download_manager->pause_btn->click();
        QVERIFY(!entry->transfer->isPaused());
        QVERIFY(wait_finished(entry));
        // A full comparison after the resume shows that no bytes were lost or written twice around
        // the pause.
        QCOMPARE(testsupport::read_file(entry->download_info.path), expected_body(3000000));
    }

    // Closing a window asks about its running downloads: kept ones go on in
    // another window's list, canceled ones leave nothing in the folder.
    void closing_a_window_keeps_or_cancels_its_downloads()
    {
        // Opened first and kept open throughout, so there is a window whose list can take over the
        // kept download.
        OpenWindow other;
        QString asked;
        close_while_downloading(QStringLiteral("kept.bin"), 3000000, 200, QStringLiteral("Keep Downloading"), &asked);
        QCOMPARE(asked, QStringLiteral("1 download is in progress."));
        QCOMPARE(other->download_manager->downloads.size(), 1);
        // The closed window's list is gone, so the entry is taken from the list that received it,
        // and its row belongs to that list.
        const DownloadEntryPtr moved = other->download_manager->downloads.first();
        QVERIFY(wait_finished(moved));
        QCOMPARE(moved->row->text(4), QStringLiteral("Completed"));
        QCOMPARE(testsupport::read_file(in_downloads(QStringLiteral("kept.bin"))), expected_body(3000000));

        close_while_downloading(QStringLiteral("canceled.bin"), 20000000, 100, QStringLiteral("Cancel Them"), &asked);
        // Removing the canceled file may take a moment after the window has closed, so the folder
        // is polled. Only the file kept in the first half may remain.
        QTRY_COMPARE_WITH_TIMEOUT(download_folder_files(), QStringList{"kept.bin"}, 30000);
    }

    // A page typed into is asked before its window closes; it agrees at once,
    // and the question about the running download then stays open for longer
    // than a page is given to answer. One question; a close meanwhile is
    // dropped; the answer holds.
    void a_used_page_and_a_running_download_close_after_one_question()
    {
        OpenWindow window;
        const auto entry = start(window.get(), download_url(QStringLiteral("slow.bin"), 20000000, 100));
        QVERIFY(entry);
        // The transfer must be under way before the form opens, so that both the page and the
        // download have a say in the close.
        QTRY_VERIFY_WITH_TIMEOUT(entry->download_info.received > 0, 30000);
        QCOMPARE(testsupport::title_in_new_tab(window.get(), server.url(QStringLiteral("/form"))),
                 QStringLiteral("Form"));
        testsupport::type_into(window.get(), QStringLiteral("note"), QStringLiteral("unsent words"));

        int questions = 0;
        // Becomes null when the window is destroyed. That lets the handler skip a window already
        // gone and lets the test wait for the end of the close.
        QPointer<TarnelBrowser> closing(window.get());
        testsupport::when_modal_shows("QMessageBox", [&questions, closing](QWidget *dialog) {
            ++questions;
            // qWait keeps the event loop running while the box is open, so page answers and timers
            // are still handled. The second close below is made in that state and must not raise
            // another question.
            QTest::qWait(3000);
            if (closing)
                closing->close();
            auto *box = static_cast<QMessageBox *>(dialog);
            for (QAbstractButton *choice : box->buttons()) {
                if (choice->text() == QLatin1String("Cancel Them"))
                    choice->click();
            }
        });
        // Ctrl+Q starts the close the way a user would. The test then waits on the window pointer,
        // because the close finishes only after the question is answered.
        testsupport::press(window.get(), Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!closing, 20000);
        QCOMPARE(questions, 1);
        QTRY_COMPARE_WITH_TIMEOUT(download_folder_files(), QStringList(), 30000);
    }

    // The last window closed with a download kept: its list stays open (and
    // the browser with it) until the download ends.
    void the_last_window_leaves_its_list_for_kept_downloads()
    {
        QString asked;
        close_while_downloading(QStringLiteral("last.bin"), 3000000, 200, QStringLiteral("Keep Downloading"), &asked);
        DownloadManager *list = nullptr;
        // The browser window is gone, so its list can no longer be reached through it and is
        // searched for among the top-level widgets. The visibility check passes over lists that
        // are not on screen.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *candidate = qobject_cast<DownloadManager *>(widget); candidate && candidate->isVisible())
                list = candidate;
        }
        QVERIFY(list);
        QCOMPARE(list->downloads.size(), 1);
        QVERIFY(wait_finished(list->downloads.first()));
        QCOMPARE(testsupport::read_file(in_downloads(QStringLiteral("last.bin"))), expected_body(3000000));
        // Once its download has ended, closing the list must also delete it, which the pointer
        // shows by becoming null.
        QPointer<DownloadManager> closing(list);
        list->close();
        QTRY_VERIFY(!closing);
    }

    void each_window_takes_its_own_downloads()
    {
        OpenWindow ordinary;
        OpenWindow private_window(true);
        // The private window's first page has to be loaded before its download replaces the load
        // in that page.
        QTRY_COMPARE_WITH_TIMEOUT(private_window->current_web_view()->title(), QStringLiteral("Home"), 30000);
        const auto from_private = start(private_window.get(), download_url(QStringLiteral("private.bin"), 1000));
        QVERIFY(wait_finished(from_private));
        const auto from_ordinary = start(ordinary.get(), download_url(QStringLiteral("ordinary.bin"), 1000));
        QVERIFY(wait_finished(from_ordinary));
        // With both windows open, a download reported to both would give one list two entries. One
        // in each, under the right name, shows that it goes only to the window it was started
        // from.
        QCOMPARE(private_window->download_manager->downloads.size(), 1);
        QCOMPARE(ordinary->download_manager->downloads.size(), 1);
        QCOMPARE(QFileInfo(from_private->download_info.path).fileName(), QStringLiteral("private.bin"));
        QCOMPARE(QFileInfo(from_ordinary->download_info.path).fileName(), QStringLiteral("ordinary.bin"));
    }
};

TARNEL_TEST_MAIN(DownloadsTest)
#include "tst_downloads.moc"
