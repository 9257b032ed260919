// The tab strip as people use it: its context menu, middle and double
// clicks, moving tabs, muting, and F3 for the next match of a search.
#include "app/tarnel_browser.h"
#include "browsing/advanced_web_view.h"
#include "browsing/tab_manager.h"
#include "support/modal_driver.h"
#include "support/open_window.h"
#include "support/tab_menus.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QPointer>
#include <QScopeGuard>
#include <QTabBar>
#include <QToolButton>
#include <QTabWidget>
#include <QWebEngineFindTextResult>
#include <QWebEngineHistory>
#include <QWebEnginePage>

using testsupport::OpenWindow;
using testsupport::choose;
using testsupport::open_tab_menu;
using testsupport::press;

namespace {

constexpr int web_timeout = 30000;

// Lists the titles in strip order, so comparing the list checks the position of the tabs as well
// as their number.
QStringList tab_titles(TarnelBrowser *window)
{
    QStringList titles;
    for (int i = 0; i < window->tab_widget->count(); ++i)
        titles << window->tab_widget->tabText(i);
    return titles;
}

}  // namespace

// The server and its record of requests are shared by all the tests, while each test opens windows
// of its own. Request counts are therefore compared with a count taken earlier in the same test,
// not with a fixed number.
class TabComfortsTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

    // A window with the tabs A, B, C, each loaded, B current.
    void open_three(OpenWindow &window)
    {
        // A replaces the home page in the tab the window starts with; adding it as a tab would
        // make four. The titles turn into A, B, C when the pages have loaded, which is what the
        // wait below relies on.
        window->current_web_view()->load(server.titled(QStringLiteral("A")));
        for (const char *title : {"B", "C"})
            window->add_new_tab(server.titled(QString::fromLatin1(title)));
        QTRY_COMPARE_WITH_TIMEOUT(tab_titles(window.get()), (QStringList{"A", "B", "C"}), web_timeout);
        // Adding tabs has brought the last one forward. The tests count on B being current at
        // index 1.
        window->tab_widget->setCurrentIndex(1);
    }

private slots:
    void initTestCase()
    {
        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
        // The word apple stands here three times, which is where the "of 3" in the search test
        // comes from.
        server.add_page("/fruit", "<title>Fruit</title><p>apple</p><p>pear</p><p>apple</p><p>apple</p>");
        // The link is a block of fixed size, so a click on the element has a sure target.
        server.add_page("/with-link", "<title>Links</title><a id=\"go\" href=\"/title/Behind\" "
                                      "style=\"display:block;width:300px;height:100px\">behind</a>");
    }

    void the_tab_menu_lists_its_entries()
    {
        OpenWindow window;
        QMenu *menu = open_tab_menu(window.get(), 0);
        QVERIFY(menu);
        QStringList entries;
        for (QAction *action : menu->actions())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(entries, (QStringList{"New Tab", "Reload", "Duplicate", "Mute Tab", "-", "Close Tab",
                                       "Close Other Tabs", "Close Tabs to the Right", "-", "Reopen Closed Tab",
                                       "-", "Put Tab to Sleep"}));
        // An open menu is a popup that takes mouse and keyboard input, so it is closed before the
        // window goes.
        menu->close();
    }

    // The rows describe what is left of A, B, C after the entry is chosen in the menu of B. A new
    // tab goes to the end, while a duplicate goes beside its original: A, B, B, C.
    void each_tab_menu_entry_acts_on_its_tab_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("tabs_after");
        QTest::newRow("New Tab") << "New Tab" << QStringList{"A", "B", "C", "Home"};
        QTest::newRow("Duplicate") << "Duplicate" << QStringList{"A", "B", "B", "C"};
        QTest::newRow("Close Tab") << "Close Tab" << QStringList{"A", "C"};
        QTest::newRow("Close Other Tabs") << "Close Other Tabs" << QStringList{"B"};
        QTest::newRow("Close Tabs to the Right") << "Close Tabs to the Right" << QStringList{"A", "B"};
    }

    void each_tab_menu_entry_acts_on_its_tab()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, tabs_after);
        OpenWindow window;
        open_three(window);
        QVERIFY(choose(open_tab_menu(window.get(), 1), entry));
        // New and duplicated tabs get their titles once their pages have loaded, so the list is
        // polled.
        QTRY_COMPARE_WITH_TIMEOUT(tab_titles(window.get()), tabs_after, web_timeout);
    }

    void reload_duplicate_and_reopen_keep_the_page()
    {
        OpenWindow window;
        open_three(window);
        // Opening the three tabs has already fetched B, so the reload is measured as one request
        // more than now.
        const int before = server.request_count("/title/B");
        QVERIFY(choose(open_tab_menu(window.get(), 1), QStringLiteral("Reload")));
        QTRY_COMPARE_WITH_TIMEOUT(server.request_count("/title/B"), before + 1, web_timeout);

        auto *view = window->current_web_view();
        // A second page gives the tab two history entries, B and B2. A copy made from the address
        // alone would have one, which the count of 2 below rules out.
        window->navigate_to_url(server.titled(QStringLiteral("B2")));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("B2"), web_timeout);
        QVERIFY(choose(open_tab_menu(window.get(), 1), QStringLiteral("Duplicate")));
        QCOMPARE(window->tab_widget->currentIndex(), 2);
        auto *copy = window->current_web_view();
        QTRY_COMPARE_WITH_TIMEOUT(copy->title(), QStringLiteral("B2"), web_timeout);
        QCOMPARE(copy->history()->count(), 2);

        // The copy at index 2 is closed, then brought back from the menu of tab 0. It returns
        // among its old neighbours, giving A, B2, B2, C; at the end of the strip it would give A,
        // B2, C, B2.
        QVERIFY(choose(open_tab_menu(window.get(), 2), QStringLiteral("Close Tab")));
        QVERIFY(choose(open_tab_menu(window.get(), 0), QStringLiteral("Reopen Closed Tab")));
        QTRY_COMPARE_WITH_TIMEOUT(tab_titles(window.get()), (QStringList{"A", "B2", "B2", "C"}), web_timeout);
    }

    void a_muted_tab_stays_muted()
    {
        OpenWindow window;
        open_three(window);
        QVERIFY(choose(open_tab_menu(window.get(), 1), QStringLiteral("Mute Tab")));
        auto *view = qobject_cast<QWebEngineView *>(window->tab_widget->widget(1));
        QVERIFY(view->page()->isAudioMuted());
        // Another page is loaded in the same tab to show that muting belongs to the tab and not to
        // the page it showed at the time.
        window->navigate_to_url(server.titled(QStringLiteral("Elsewhere")));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Elsewhere"), web_timeout);
        QVERIFY(view->page()->isAudioMuted());
        // The muted tab shows it, and its speaker unmutes it.
        QWidget *signs = window->tab_widget->tabBar()->tabButton(1, QTabBar::LeftSide);
        QVERIFY(signs);
        auto *speaker = signs->findChild<QAbstractButton *>(QStringLiteral("TabSpeaker"));
        QVERIFY(speaker);
        QTest::mouseClick(speaker, Qt::LeftButton);
        QVERIFY(!view->page()->isAudioMuted());
        QMenu *menu = open_tab_menu(window.get(), 1);
        // Counted from zero, position 3 is the mute entry in the list that
        // the_tab_menu_lists_its_entries checks. Its text must offer muting again after the
        // speaker was clicked.
        QVERIFY(menu->actions().at(3)->text() == QLatin1String("Mute Tab"));
        menu->close();
    }

    void clicks_on_the_tab_bar()
    {
        OpenWindow window;
        open_three(window);
        QTabBar *bar = window->tab_widget->tabBar();
        // A middle click closes the tab under the mouse, here A, although B is the current one.
        QTest::mouseClick(bar, Qt::MiddleButton, {}, bar->tabRect(0).center());
        QCOMPARE(tab_titles(window.get()), (QStringList{"B", "C"}));

        // The free part of the tab bar's row, right of the last tab.
        const QPoint free_place(window->tab_widget->width() - 20, bar->geometry().center().y());
        // The click goes to the tab widget, since the free place belongs to it and not to a tab.
        // The y coordinate fits because the bar's geometry is given in the coordinates of its
        // parent.
        QTest::mouseDClick(window->tab_widget, Qt::LeftButton, {}, free_place);
        // Two tabs were left, so the new one is the third, and it is current at index 2.
        QCOMPARE(window->tab_widget->count(), 3);
        QCOMPARE(window->tab_widget->currentIndex(), 2);
    }

    void a_middle_click_on_a_link_opens_it_behind()
    {
        OpenWindow window;
        auto *view = window->current_web_view();
        window->navigate_to_url(server.url(QStringLiteral("/with-link")));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Links"), web_timeout);
        QVERIFY(testsupport::click_element(view, "document.getElementById('go')", Qt::MiddleButton));
        QTRY_COMPARE_WITH_TIMEOUT(window->tab_widget->count(), 2, web_timeout);
        // The new tab exists, but the page with the link stays in view.
        QCOMPARE(window->tab_widget->currentIndex(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(window->tab_widget->tabText(1), QStringLiteral("Behind"), web_timeout);
    }

    // The tracker keeps its records by tab index, not by widget. When a tab moves, the records of
    // every tab whose index changes must move along, or a mark would land on the wrong tab.
    void a_moved_tab_keeps_its_tracker_records()
    {
        OpenWindow window;
        open_three(window);
        QVERIFY(window->tab_widget->tabBar()->isMovable());
        TabManager *tracker = window->tab_manager;
        tracker->suspend_tab(0);
        const QDateTime a_seen = tracker->tab_last_accessed.value(0);
        const QDateTime c_seen = tracker->tab_last_accessed.value(2);
        QWidget *a = window->tab_widget->widget(0);

        window->tab_widget->tabBar()->moveTab(0, 2);  // what dragging A to the end does
        QCOMPARE(window->tab_widget->indexOf(a), 2);
        // Moving 0 to 2 turns A, B, C into B, C, A. The mark and the time of A go from 0 to 2, and
        // the time of C goes from 2 to 1.
        QCOMPARE(tracker->inactive_tabs, QSet<int>{2});
        QCOMPARE(tracker->tab_last_accessed.value(2), a_seen);
        QCOMPARE(tracker->tab_last_accessed.value(1), c_seen);
    }

    void many_tabs_stay_readable_and_the_strip_scrolls()
    {
        OpenWindow window;
        // 24 tabs of at least 140 pixels need 3360, far more than 900, so the strip must scroll
        // instead of squeezing them.
        window->resize(900, 700);
        for (int tab = 1; tab <= 24; ++tab) {
            const QString title = QStringLiteral("A long title of tab %1").arg(tab);
            window->add_new_tab(server.titled(title), title);
        }
        QTabBar *bar = window->tab_widget->tabBar();
        // Index 0 is the home page, so the loop starts at 1.
        const auto all_titled = [bar] {
            for (int tab = 1; tab < bar->count(); ++tab) {
                if (!bar->tabText(tab).startsWith(QLatin1String("A long title")))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(all_titled(), web_timeout);
        // The tab added last is current and must have been scrolled into view, with its right edge
        // inside the bar.
        QTRY_VERIFY(bar->tabRect(bar->currentIndex()).right() <= bar->width());
        for (int tab = 1; tab < bar->count(); ++tab)  // the first, "Home", is short anyway
            QVERIFY2(bar->tabRect(tab).width() >= 140, qPrintable(QString::number(bar->tabRect(tab).width())));
        // This is the object name QTabBar gives to its own scroll button.
        auto *scroll_left = bar->findChild<QToolButton *>(QStringLiteral("ScrollLeftButton"));
        QVERIFY(scroll_left && scroll_left->isVisible());
        // Scrolled back to the first tab by its buttons, as a person would.
        while (scroll_left->isEnabled())
            QTest::mouseClick(scroll_left, Qt::LeftButton);
        // The loop ends when the button is disabled, which QTabBar does once there is nothing more
        // to the left. The first tab must then not be cut off.
        QVERIFY(bar->tabRect(0).left() >= 0);
    }

    // Dragged with the mouse from the middle of tab `index` to `global`, and let go there.
    static void drag_tab(TarnelBrowser *window, int index, const QPoint &global)
    {
        QTabBar *bar = window->tab_widget->tabBar();
        const QPoint start = bar->tabRect(index).center();
        // The point may lie outside the bar. The events still go to the bar, as they do for a real
        // mouse while its button is held.
        const QPoint end = bar->mapFromGlobal(global);
        QTest::mousePress(bar, Qt::LeftButton, {}, start);
        // The way is covered in quarters, since a drag begins only after the mouse has moved some
        // distance with the button down. From (100, 10) to (300, 410) the stops are (150, 110),
        // (200, 210), (250, 310) and (300, 410).
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(bar, start + (end - start) * step / 4);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, end);
    }

    void a_tab_dragged_out_opens_in_a_new_window_with_its_history()
    {
        OpenWindow window;
        open_three(window);
        auto *b = window->current_web_view();
        // Watches from before the load, so its end cannot be missed. Afterwards the tab has B and
        // B2 in its history, which the new window must take over.
        testsupport::LoadWatcher next(b);
        b->load(server.titled(QStringLiteral("B2")));
        QVERIFY(next.wait_ok());

        // Let go over the page, well below the strip.
        TarnelBrowser *opened = testsupport::window_opened_by([&] {
            drag_tab(window.get(), 1, window->current_web_view()->mapToGlobal(QPoint(200, 300)));
        });
        QVERIFY(opened);
        // The pointer becomes null if the window is deleted, so the guard below never touches a
        // window that is gone. The guard also runs when a failed check leaves the test early.
        const QPointer<TarnelBrowser> opened_window(opened);
        const auto close_opened = qScopeGuard([&] {
            if (opened_window)
                opened_window->close();
        });
        QCOMPARE(tab_titles(window.get()), (QStringList{"A", "C"}));
        // The new window holds the moved tab alone, with no home page beside it.
        QCOMPARE(opened->tab_widget->count(), 1);
        auto *moved = opened->current_web_view();
        // The tab shows its title at once and loads its page in its new place.
        QTRY_COMPARE_WITH_TIMEOUT(moved->url(), server.titled(QStringLiteral("B2")), web_timeout);
        // The address can be right before the page is there, so title and history are looked at
        // after the document is complete.
        QTRY_COMPARE_WITH_TIMEOUT(
            testsupport::run_javascript(moved->page(), QStringLiteral("document.readyState")).toString(),
            QStringLiteral("complete"), web_timeout);
        QCOMPARE(moved->title(), QStringLiteral("B2"));
        QCOMPARE(moved->history()->count(), 2);
        // Going back shows that the history works in the new window and was not just counted.
        press(opened, Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(moved->title(), QStringLiteral("B"), web_timeout);
        QCOMPARE(moved->url(), server.titled(QStringLiteral("B")));

        // A drag along the strip only moves the tab within it.
        QTabBar *bar = window->tab_widget->tabBar();
        // The drop lies 20 pixels past the middle of the second tab, at the height of the strip,
        // so no window opens and both tabs stay.
        drag_tab(window.get(), 0, bar->mapToGlobal(bar->tabRect(1).center() + QPoint(20, 0)));
        QCOMPARE(window->tab_widget->count(), 2);
    }

    void a_tab_dropped_on_another_window_moves_there()
    {
        OpenWindow left;
        open_three(left);
        OpenWindow right;
        // The windows stand side by side with a gap of 50 pixels, so the drop point lies over the
        // right one alone.
        left->setGeometry(0, 0, 650, 500);
        right->setGeometry(700, 0, 650, 500);
        // The drop point is worked out in screen coordinates, so the window must be on the screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(right.get()));
        QTRY_COMPARE_WITH_TIMEOUT(right->current_web_view()->title(), QStringLiteral("Home"), web_timeout);

        QTabBar *target = right->tab_widget->tabBar();
        drag_tab(left.get(), 1, target->mapToGlobal(target->tabRect(0).center()));
        QCOMPARE(tab_titles(left.get()), (QStringList{"A", "C"}));
        QCOMPARE(right->tab_widget->count(), 2);
        // Dropped on the middle of tab 0, B takes that place and becomes current, while Home moves
        // to index 1.
        QCOMPARE(right->tab_widget->currentIndex(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(right->current_web_view()->title(), QStringLiteral("B"), web_timeout);
    }

    void f3_finds_the_next_and_previous_match()
    {
        OpenWindow window;
        auto *view = window->current_web_view();
        window->navigate_to_url(server.url(QStringLiteral("/fruit")));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Fruit"), web_timeout);
        QSignalSpy results(view->page(), &QWebEnginePage::findTextFinished);
        // Reads the latest result, so there must be one already. The callers first wait for the
        // status bar to show the match.
        const auto active_match = [&results] {
            return results.last().at(0).value<QWebEngineFindTextResult>().activeMatch();
        };

        // Set up before find_text(), which does not return while its modal dialog is open. The
        // dialog has to be filled in and accepted from inside its own event loop.
        testsupport::when_modal_shows("QInputDialog", [](QWidget *dialog) {
            auto *input = static_cast<QInputDialog *>(dialog);
            QTest::keyClicks(input->findChild<QLineEdit *>(), QStringLiteral("apple"));
            input->accept();
        });
        // The engine may report the count before it has chosen a match: what
        // counts is where each search ends.
        window->find_text();
        QTRY_COMPARE_WITH_TIMEOUT(window->status_bar->currentMessage(), QStringLiteral("Match 1 of 3"), web_timeout);
        QCOMPARE(active_match(), 1);

        // F3 goes on with the word searched for last and asks for nothing: from match 1 to 2, and
        // with Shift back to 1.
        press(window.get(), Qt::Key_F3);
        QTRY_COMPARE_WITH_TIMEOUT(window->status_bar->currentMessage(), QStringLiteral("Match 2 of 3"), web_timeout);
        QCOMPARE(active_match(), 2);
        press(window.get(), Qt::Key_F3, Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(window->status_bar->currentMessage(), QStringLiteral("Match 1 of 3"), web_timeout);
        QCOMPARE(active_match(), 1);
    }
};

TARNEL_TEST_MAIN(TabComfortsTest)
#include "tst_tab_comforts.moc"
