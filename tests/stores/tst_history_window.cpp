/*
 * Drives the browser's History window through real menus, clicks and message boxes, with pages
 * served by a local test server. Visits are made by loading pages, then the stored rows, the list
 * texts and the message boxes are compared with each other. The dialogs are modal: the call that
 * opens one returns only after it closes, so the handler that reads and closes it has to be
 * registered first and leaves its findings in locals. The tests share one history database, which
 * init empties before each of them; the last two also reach that file directly, to lock it or to
 * replace it.
 */
#include "app/tarnel_browser.h"
#include "settings/data_locations.h"
#include "settings/settings_stores.h"
#include "stores/enhanced_history_manager.h"
#include "stores/history_window.h"
#include "support/files.h"
#include "support/modal_driver.h"
#include "support/open_window.h"
#include "support/raw_connection.h"
#include "support/test_main.h"
#include "support/test_server.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTabWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QWebEngineView>

using testsupport::OpenWindow;

namespace {

// Copies the texts out, because the list belongs to a dialog that is gone by the time the test
// compares them.
QStringList item_texts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

void trigger_history_entry(TarnelBrowser *window, const QString &label)
{
    QVERIFY(testsupport::trigger_menu_entry(window, QStringLiteral("History"), label));
}

// What the History window showed when it opened, and what a step in it did.
struct Seen
{
    QString title;
    QString placeholder;
    QStringList items;
    QStringList after_search;
    // Starts as false, so a handler that did not run fails the test instead of passing it.
    bool still_open_after_no = false;
    testsupport::SeenMessage question;
    testsupport::SeenMessage success;
};

}  // namespace

class HistoryWindowTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;


    // Adds up visit counts rather than rows, so a repeated address still raises the total: Home
    // twice, Garden and Kitchen once give 2 + 1 + 1 = 4 from three rows.
    static int recorded_visits(TarnelBrowser *window)
    {
        const auto rows = window->history_manager->get_history();
        int visits = 0;
        for (const HistoryVisit &visit : *rows)
            visits += visit.visit_count;
        return visits;
    }

    // Fills the history with three addresses and four visits, `Home` twice.
    void visit_pages(TarnelBrowser *window)
    {
        auto *view = window->current_web_view();
        // Opening the window loads the home page, which is the first visit. Waiting for it here
        // keeps it from arriving late and upsetting the counts below.
        QTRY_COMPARE_WITH_TIMEOUT(recorded_visits(window), 1, 30000);
        int visits = 1;
        // Each visit is awaited before the next one starts, with totals of 2, 3 and 4, so the
        // order of the rows is fixed. Home comes last, which makes it both the latest entry and
        // the one with two visits.
        for (const QString &title : {QStringLiteral("Garden"), QStringLiteral("Kitchen"), QStringLiteral("Home")}) {
            window->navigate_to_url(server.titled(title));
            ++visits;
            QTRY_COMPARE_WITH_TIMEOUT(recorded_visits(window), visits, 30000);
        }
        QCOMPARE(view->title(), QStringLiteral("Home"));
    }

private slots:
    void initTestCase()
    {
        // Stored before a window exists, since a window loads its home page as it opens.
        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
    }

    void init()
    {
        // The totals in visit_pages start from an empty history, so rows left by an earlier test
        // would break them.
        EnhancedHistoryManager().clear_history();
    }

    void lists_searches_and_stays_on_no()
    {
        OpenWindow window;
        visit_pages(window.get());
        // Fetched before the dialog opens, to supply the visit time that the first item has to
        // show.
        const auto stored = window->history_manager->get_history();

        Seen seen;
        testsupport::when_modal_shows("HistoryWindow", [&seen](QWidget *dialog) {
            auto *history = static_cast<HistoryWindow *>(dialog);
            seen.title = history->windowTitle();
            seen.placeholder = history->search_field->placeholderText();
            seen.items = item_texts(history->list);
            // Upper case against the title "Garden" covers both a partial match and one that
            // ignores case.
            history->search_field->setText(QStringLiteral("GARD"));
            QTest::keyClick(history->search_field, Qt::Key_Return);
            seen.after_search = item_texts(history->list);

            // The answer is arranged before the click, because the click does not return until the
            // message box has been answered.
            testsupport::answer_next_message_box(&seen.question, QMessageBox::No);
            history->clear_button->click();
            // The count of 1 is the search result from above: answering No leaves the window open
            // and its filtered list as it was.
            seen.still_open_after_no = history->isVisible() && history->list->count() == 1;
            history->close_button->click();
        });
        trigger_history_entry(window.get(), QStringLiteral("Show History"));

        QCOMPARE(seen.title, QStringLiteral("History"));
        QCOMPARE(seen.placeholder, QStringLiteral("Search history..."));
        QCOMPARE(seen.items.size(), 3);
        // The front row is the newest visit, Home, with its count of 2, and the list is expected
        // to begin with the same row.
        const HistoryVisit &latest = stored->front();
        QCOMPARE(seen.items.first(), QStringLiteral("Home\n%1\nVisited: %2 (2 times)")
                                         .arg(server.titled(QStringLiteral("Home")).toString(), latest.visit_time));
        QVERIFY(seen.items.last().endsWith(QLatin1String(" (1 times)")));
        QCOMPARE(seen.after_search.size(), 1);
        QVERIFY(seen.after_search.first().startsWith(QStringLiteral("Garden\n%1\nVisited: ")
                                                         .arg(server.titled(QStringLiteral("Garden")).toString())));
        // Search results are shown without a visit count, unlike the full list, whose last item
        // ends in "(1 times)".
        QVERIFY(!seen.after_search.first().contains(QLatin1String("times")));
        QCOMPARE(seen.question.title, QStringLiteral("Clear History"));
        QCOMPARE(seen.question.text, QStringLiteral("Are you sure you want to clear your browsing history?"));
        QVERIFY(seen.still_open_after_no);
        // Three rows for four visits: the second visit to Home raised a count and added no row.
        QCOMPARE(window->history_manager->get_history()->size(), std::size_t(3));
    }

    // Addresses and titles holding sequences that QString::arg would take for place markers. With
    // chained calls, the title "100%1 sure" put into "%1\n%2" leaves a new %1 behind, and the next
    // call would write the address into the title instead of at %2.
    void percent_signs_in_addresses_and_titles_stay_text_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("title");
        QTest::newRow("escaped search") << "http://search.tarnel.test/?q=c%2B%2B" << "c++ - Search";
        QTest::newRow("title with %1") << "http://a.tarnel.test/" << "100%1 sure";
        QTest::newRow("%3 and %4") << "http://a.tarnel.test/%3/%4" << "%4 of %3";
        QTest::newRow("double percent") << "http://a.tarnel.test/%%" << "50%% off";
    }

    void percent_signs_in_addresses_and_titles_stay_text()
    {
        QFETCH(QString, url);
        QFETCH(QString, title);
        OpenWindow window;
        // Lets the home page's own visit be recorded first; the row under test is then added
        // directly, without loading its address.
        QTRY_COMPARE_WITH_TIMEOUT(recorded_visits(window.get()), 1, 30000);
        QVERIFY(window->history_manager->add_to_history(url, title));
        QString visit_time;
        const auto rows = window->history_manager->get_history();
        // The visit time is set when the row is stored, so the expected text has to take it from
        // there.
        for (const HistoryVisit &visit : *rows) {
            if (visit.url == url)
                visit_time = visit.visit_time;
        }

        QStringList shown;
        testsupport::when_modal_shows("HistoryWindow", [&shown](QWidget *dialog) {
            auto *history = static_cast<HistoryWindow *>(dialog);
            shown = item_texts(history->list);
            history->accept();
        });
        trigger_history_entry(window.get(), QStringLiteral("Show History"));
        // Joined with + and not with arg, so percent signs in the test data cannot change the
        // expected text as well.
        const QString expected = title + "\n" + url + "\nVisited: " + visit_time + " (1 times)";
        // Looks for the item anywhere in the list, because the home page's visit is listed too.
        QVERIFY2(shown.contains(expected), qPrintable(shown.join(" | ")));
    }

    void yes_clears_closes_and_confirms()
    {
        OpenWindow window;
        visit_pages(window.get());
        // Frequent sites keep visit counts of their own, which clearing the history has to leave
        // alone; the value is compared again after the clearing.
        const int frequent_before = window->history_manager->get_frequent_sites()->front().visit_count;

        Seen seen;
        testsupport::when_modal_shows("HistoryWindow", [&seen](QWidget *dialog) {
            auto *history = static_cast<HistoryWindow *>(dialog);
            // Both answers are arranged before the click: the first goes to the question, the
            // second to the success box that follows it.
            testsupport::answer_next_message_box(&seen.question, QMessageBox::Yes);
            // The success box comes once the History window has closed.
            testsupport::accept_next_message_box(&seen.success);
            history->clear_button->click();
        });
        // "Clear History" opens the same window; only its button clears.
        trigger_history_entry(window.get(), QStringLiteral("Clear History"));

        // Polled, since the success box may show only after the menu call has returned.
        QTRY_VERIFY(seen.success.shown);
        QCOMPARE(seen.success.title, QStringLiteral("Success"));
        QCOMPARE(seen.success.text, QStringLiteral("Browsing history cleared!"));
        QCOMPARE(window->history_manager->get_history()->size(), std::size_t(0));
        QCOMPARE(window->history_manager->get_frequent_sites()->front().visit_count, frequent_before);

        // Starts with a filler entry, so a window that did not open cannot be mistaken for one
        // that showed an empty list.
        QStringList reopened{QStringLiteral("not shown")};
        testsupport::when_modal_shows("HistoryWindow", [&reopened](QWidget *dialog) {
            auto *history = static_cast<HistoryWindow *>(dialog);
            reopened = item_texts(history->list);
            history->accept();
        });
        window->show_history();
        QCOMPARE(reopened, QStringList());
    }

    void double_clicking_an_item_opens_nothing()
    {
        OpenWindow window;
        visit_pages(window.get());
        const int tabs = window->tab_widget->count();
        testsupport::when_modal_shows("HistoryWindow", [](QWidget *dialog) {
            auto *history = static_cast<HistoryWindow *>(dialog);
            QListWidget *list = history->list;
            // The event goes to the viewport because visualItemRect gives its rectangle in
            // viewport coordinates; sent to the list itself, the click could land off the item.
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
            history->accept();
        });
        window->show_history();
        QCOMPARE(window->tab_widget->count(), tabs);
        // Together with the tab count, the unchanged title shows that the double click neither
        // opened a tab nor loaded the item in the current one.
        QCOMPARE(window->current_web_view()->title(), QStringLiteral("Home"));
    }

    // Another program holds the file locked while the window starts: the
    // status bar says history is busy, and once the lock is gone the
    // window's visits are recorded after all.
    void a_lock_at_the_start_does_not_stop_recording()
    {
        const QString path = QDir(app_data_folder()).filePath(QStringLiteral("browser_history.db"));
        // Declared outside the window's scope, so the same connection can take the lock before the
        // window starts and read the result after it has closed.
        testsupport::RawConnection locker(path);
        QVERIFY(locker.succeeds(QStringLiteral("BEGIN EXCLUSIVE")));
        {
            OpenWindow window;
            // At the start, or when the home page's visit meets the lock.
            QTRY_VERIFY_WITH_TIMEOUT(window->statusBar()->currentMessage().startsWith(QLatin1String("History is busy")),
                                     30000);
            // Released while the window is still open, so the same window has to recover without a
            // restart.
            QVERIFY(locker.succeeds(QStringLiteral("ROLLBACK")));
            QCOMPARE(testsupport::title_in_new_tab(window.get(), server.titled(QStringLiteral("AfterTheLock"))),
                     QStringLiteral("AfterTheLock"));
            // Once a visit is saved again, the lock is no longer news.
            QTRY_VERIFY_WITH_TIMEOUT(!window->statusBar()->currentMessage().startsWith(QLatin1String("History is busy")),
                                     30000);
        }
        const auto recorded = [&locker] {
            return locker.column(QStringLiteral("SELECT count(*) FROM history WHERE title = 'AfterTheLock'"));
        };
        // Exactly one row: the visit must be neither lost nor written twice by a retry.
        QTRY_COMPARE_WITH_TIMEOUT(recorded(), QStringList{"1"}, 30000);
    }

    void an_unusable_file_leaves_the_browser_working()
    {
        const QString path = QDir(app_data_folder()).filePath(QStringLiteral("browser_history.db"));
        const QString saved = path + QStringLiteral(".saved");
        // QFile::rename does not overwrite, so a copy left by an interrupted run would make the
        // next step fail.
        QFile::remove(saved);
        QVERIFY(QFile::rename(path, saved));
        const QByteArray garbage("not a database at all");
        QVERIFY(testsupport::write_file(path, garbage));
        {
            OpenWindow window;
            // Checked without polling: the message has to be there as soon as the window has been
            // opened.
            QVERIFY(window->statusBar()->currentMessage().startsWith(QLatin1String("History is unavailable: ")));
            QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("Home"), 30000);

            QStringList shown;
            testsupport::when_modal_shows("HistoryWindow", [&shown](QWidget *dialog) {
                auto *history = static_cast<HistoryWindow *>(dialog);
                shown = item_texts(history->list);
                history->accept();
            });
            window->show_history();
            // The error takes the place of the visits as the list's only item, so the user does
            // not see an empty history.
            QCOMPARE(shown.size(), 1);
            QVERIFY(shown.first().startsWith(QLatin1String("History is unavailable: ")));
        }
        // The unreadable file has to stay byte for byte as it was, neither repaired nor replaced
        // by a new database.
        QCOMPARE(testsupport::read_file(path), garbage);
        // Done after the window has closed. The garbage has to go first, as rename would refuse to
        // replace it, and the real database is then back for whatever runs next.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(saved, path));
    }
};

TARNEL_TEST_MAIN(HistoryWindowTest)
#include "tst_history_window.moc"
