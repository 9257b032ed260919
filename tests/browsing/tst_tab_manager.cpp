/*
 * Checks how a TabManager records when tabs were last activated and marks those left idle for more
 * than 300 seconds. Most tests pass in a clock that stands still until advanced, so minutes of
 * idling take no time. The usual course is to activate a tab, advance the clock, sweep, and look
 * at the marks. The tab widget and the clock are members shared by the tests.
 */
#include "browsing/tab_manager.h"
#include "support/test_main.h"

#include <QTabWidget>

namespace {

// A clock that moves only when told to.
struct FakeClock
{
    QDateTime now = QDateTime(QDate(2026, 12, 16), QTime(12, 0));
    void advance_ms(qint64 ms) { now = now.addMSecs(ms); }
};

}  // namespace

class TabManagerTest : public QObject
{
    Q_OBJECT

    QTabWidget tabs;
    // The managers read this through a lambda holding `this`, so advancing it changes what an
    // existing manager takes for the present.
    FakeClock clock;


    // The widget keeps its tabs from one test to the next, so each test sets the number it needs.
    // Deleting a page also takes its tab out of the widget.
    void set_tab_count(int count)
    {
        while (tabs.count() > count)
            delete tabs.widget(0);
        while (tabs.count() < count)
            tabs.addTab(new QWidget, QStringLiteral("tab"));
    }

private slots:
    void starts_its_sweep_timer()
    {
        TabManager manager(&tabs);
        QVERIFY(manager.cleanup_timer.isActive());
        QCOMPARE(manager.cleanup_timer.interval(), 30000);
        QVERIFY(!manager.cleanup_timer.isSingleShot());
        QVERIFY(manager.tab_last_accessed.isEmpty());
    }

    void idle_time_marks_data()
    {
        QTest::addColumn<qint64>("idle_ms");
        QTest::addColumn<bool>("marked");
        // The limit itself is still allowed; one millisecond more marks the tab.
        QTest::newRow("300 s is not more than 300 s") << qint64(300000) << false;
        QTest::newRow("300.001 s is") << qint64(300001) << true;
        QTest::newRow("300.5 s") << qint64(300500) << true;
        QTest::newRow("a minute") << qint64(60000) << false;
    }

    void idle_time_marks()
    {
        QFETCH(qint64, idle_ms);
        QFETCH(bool, marked);
        set_tab_count(1);
        auto manager = std::make_unique<TabManager>(&tabs, [this] { return clock.now; });
        manager->tab_activated(0);
        clock.advance_ms(idle_ms);
        manager->cleanup_inactive_tabs();
        QCOMPARE(manager->inactive_tabs.contains(0), marked);
        QVERIFY(manager->tab_last_accessed.contains(0));  // a sweep removes nothing
    }

    void activation_clears_a_mark_and_renews_the_time()
    {
        set_tab_count(2);
        TabManager manager(&tabs, [this] { return clock.now; });
        manager.tab_activated(1);
        clock.advance_ms(301000);
        manager.cleanup_inactive_tabs();
        QVERIFY(manager.inactive_tabs.contains(1));

        manager.tab_activated(1);
        QVERIFY(!manager.inactive_tabs.contains(1));
        // The second activation starts the idle time afresh, so the sweep after it finds nothing
        // to mark.
        QCOMPARE(manager.tab_last_accessed.value(1), clock.now);
        manager.cleanup_inactive_tabs();
        QVERIFY(!manager.inactive_tabs.contains(1));
    }

    void indexes_without_a_tab_are_left_alone()
    {
        set_tab_count(2);
        TabManager manager(&tabs, [this] { return clock.now; });
        // -1 is what QTabWidget reports when no tab is current, and 2 is one past the last of two
        // tabs.
        manager.tab_activated(-1);
        manager.tab_activated(2);
        QVERIFY(manager.tab_last_accessed.isEmpty());

        // An entry whose tab is gone is looked at by every sweep but never marked.
        manager.tab_last_accessed.insert(5, clock.now);
        clock.advance_ms(400000);
        manager.cleanup_inactive_tabs();
        QVERIFY(!manager.inactive_tabs.contains(5));
        QVERIFY(manager.tab_last_accessed.contains(5));
        manager.suspend_tab(7);
        QVERIFY(manager.inactive_tabs.isEmpty());
    }

    void the_timer_sweeps()
    {
        set_tab_count(1);
        TabManager manager(&tabs, [this] { return clock.now; });
        manager.tab_activated(0);
        clock.advance_ms(400000);
        // The timer runs in real time, so it is shortened from 30 seconds; the idle time still
        // comes from the fake clock.
        manager.cleanup_timer.setInterval(10);
        QTRY_VERIFY(manager.inactive_tabs.contains(0));
    }
};

TARNEL_TEST_MAIN(TabManagerTest)
#include "tst_tab_manager.moc"
