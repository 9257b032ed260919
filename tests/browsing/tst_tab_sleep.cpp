/*
 * Checks when background tabs are frozen, put to sleep and woken, by time, by hand, under memory
 * pressure and across a saved session. The windows run their sleep on a clock owned by the test: a
 * test moves it on and calls the sweep itself, then waits for the page's lifecycle state to
 * change. Stored settings and the memory reading are shared beyond a single test, so they are put
 * back between or within tests. The last test checks the rules as plain functions, without a
 * window.
 */
#include "app/tarnel_browser.h"
#include "browsing/advanced_web_view.h"
#include "browsing/memory_pressure.h"
#include "browsing/session_store.h"
#include "browsing/sleep_rules.h"
#include "browsing/tab_sleep.h"
#include "browsing/tab_strip.h"
#include "settings/settings_stores.h"
#include "support/open_window.h"
#include "support/tab_menus.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"

#include <QMenu>
#include <QTabWidget>
#include <QWebEngineHistory>
#include <QWebEngineView>

using namespace testsupport;
using namespace std::chrono_literals;

namespace {

constexpr int web_timeout = 30000;

using LifecycleState = QWebEnginePage::LifecycleState;

QWebEngineView *view_at(TarnelBrowser *window, int index)
{
    return qobject_cast<QWebEngineView *>(window->tab_widget->widget(index));
}

}  // namespace

class TabSleepTest : public QObject
{
    Q_OBJECT

    TestServer server;
    // Starts at the real time and is then moved by hand. The windows read it through a lambda
    // holding `this`, so a change reaches them at once.
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();

    // A window whose sleep runs on the test's clock, with the tab `path` in
    // the background behind a current tab.
    std::unique_ptr<OpenWindow> window_with_background_tab(const QString &path)
    {
        // The clock is set before the pages are loaded, so the time the tabs spend unseen is
        // measured on it. The first tab takes the page and the tab added after it comes to the
        // front, which leaves the page at index 0 and Front at index 1.
        auto window = std::make_unique<OpenWindow>();
        (*window)->tab_sleep->set_clock([this] { return now; });
        QWebEngineView *background = (*window)->current_web_view();
        LoadWatcher loaded(background);
        background->load(server.url(path));
        if (!loaded.wait_ok())
            qWarning() << "the background page did not load";
        QWebEngineView *front = (*window)->add_new_tab(server.titled(QStringLiteral("Front")));
        if (!QTest::qWaitFor([front] { return front->title() == QLatin1String("Front"); }, web_timeout))
            qWarning() << "the front page did not load";
        return window;
    }

    // Moves the clock first and then sweeps directly, so no test waits for a timer. The steps add
    // up: 4, 2 and 25 minutes make 31.
    void pass(std::chrono::minutes time, TarnelBrowser *window)
    {
        now += time;
        window->tab_sleep->sweep();
    }

private slots:
    void initTestCase()
    {
        store_home_page(server.titled(QStringLiteral("Home")));
        // The tall block lets the page scroll to 2000, and the counter shows whether its scripts
        // are running.
        server.add_page("/ticking", "<html><head><title>Ticking</title></head><body>"
                                    "<div style=\"height: 6000px\">tall</div>"
                                    "<script>window.ticks = 0; setInterval(() => ticks++, 50);</script></body></html>");
        // The sound starts from a click because the engine may hold back audio until the user has
        // done something on the page.
        server.add_page("/tone", "<html><head><title>Tone</title></head><body>"
                                 "<button id=\"play\" style=\"width: 200px; height: 100px\">play</button><script>"
                                 "document.getElementById('play').onclick = () => { const c = new AudioContext();"
                                 " const o = c.createOscillator(); o.connect(c.destination); o.start(); };"
                                 "</script></body></html>");
        server.add_page("/article", "<html><head><title>Story</title></head><body><nav>menu</nav>"
                                    "<article><p>The story itself.</p></article></body></html>");
        server.add_page("/form", "<html><head><title>Form</title></head><body><input id=\"name\"></body></html>");
    }

    // Runs before each test and each data row. It takes both times out of the settings, so the
    // "never" row does not change the rows and tests after it.
    void init()
    {
        stores::open(stores::settings)->remove(keys::tab_freeze_minutes);
        stores::open(stores::settings)->remove(keys::tab_sleep_minutes);
    }

    void an_unseen_tab_freezes_then_sleeps_and_comes_back_as_it_was()
    {
        const auto window = window_with_background_tab(QStringLiteral("/title/First"));
        QWebEngineView *tab = view_at(window->get(), 0);
        // A page with a history of its own, scrolled down.
        {
            LoadWatcher loaded(tab);
            // Loaded on top of First, so the tab has a page to go back to after it wakes.
            tab->load(server.url("/ticking"));
            QVERIFY(loaded.wait_ok());
        }
        run_javascript(tab->page(), "window.scrollTo(0, 2000)");
        (*window)->tab_widget->setCurrentIndex(1);

        // The tab has been unseen for 4 minutes here, then for 6, and at the last sweep for 31. It
        // is still active at 4, frozen at 6 and discarded at 31.
        pass(4min, window->get());
        QCOMPARE(tab->page()->lifecycleState(), LifecycleState::Active);
        pass(2min, window->get());
        QTRY_COMPARE(tab->page()->lifecycleState(), LifecycleState::Frozen);
        // Its timer, every 50 ms while awake, stands still.
        const int ticks = run_javascript(tab->page(), "ticks").toInt();
        // An awake page would count about six ticks in this time.
        QTest::qWait(300);
        QCOMPARE(run_javascript(tab->page(), "ticks").toInt(), ticks);

        pass(25min, window->get());
        QTRY_COMPARE(tab->page()->lifecycleState(), LifecycleState::Discarded);
        auto *strip = static_cast<TabStrip *>((*window)->tab_widget);
        QTRY_VERIFY(strip->is_shown_asleep(0));
        // The strip still shows the page's title although the page has been discarded.
        QCOMPARE((*window)->tab_widget->tabText(0), QStringLiteral("Ticking"));

        // A discarded page has to be loaded again when its tab is shown. The watcher is made
        // before the click so that it sees this load.
        LoadWatcher reloaded(tab);
        QTest::mouseClick((*window)->tab_widget->tabBar(), Qt::LeftButton, {},
                          (*window)->tab_widget->tabBar()->tabRect(0).center());
        QVERIFY(reloaded.wait_ok());
        QCOMPARE(tab->page()->lifecycleState(), LifecycleState::Active);
        QVERIFY(!strip->is_shown_asleep(0));
        QCOMPARE(tab->url(), server.url("/ticking"));
        QVERIFY(tab->history()->canGoBack());
        QCOMPARE(tab->history()->backItem().url(), server.titled("First"));
        // The place in the page is restored around the load and not necessarily before its end, so
        // it is polled.
        QTRY_COMPARE(run_javascript(tab->page(), "window.scrollY").toInt(), 2000);
    }

    void a_tab_stays_awake_while_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::newRow("it is the current tab") << "current";
        QTest::newRow("text typed in it is not sent") << "typed";
        QTest::newRow("the user chose never") << "never";
        QTest::newRow("it plays sound") << "sound";
    }

    // In each row one thing keeps the tab awake while everything else would let it sleep. The form
    // is used where no sound is needed; without typed text it does not hold the tab itself.
    void a_tab_stays_awake_while()
    {
        QFETCH(QString, reason);
        if (reason == "never") {
            // 0 stands for never, for freezing as well as for sleeping.
            stores::open(stores::settings)->setValue(keys::tab_freeze_minutes, 0);
            stores::open(stores::settings)->setValue(keys::tab_sleep_minutes, 0);
        }
        const auto window = window_with_background_tab(reason == "sound" ? QStringLiteral("/tone") : QStringLiteral("/form"));
        QWebEngineView *tab = view_at(window->get(), 0);
        if (reason == "sound") {
            (*window)->tab_widget->setCurrentIndex(0);
            QVERIFY(click_element(tab, "document.getElementById('play')"));
            // The tab has to be in front to be clicked, and it goes back behind only when the page
            // is really heard. Otherwise the sweep could find it silent.
            QTRY_VERIFY_WITH_TIMEOUT(tab->page()->recentlyAudible(), web_timeout);
            (*window)->tab_widget->setCurrentIndex(1);
        }
        if (reason == "current")
            (*window)->tab_widget->setCurrentIndex(0);
        if (reason == "typed") {
            (*window)->tab_widget->setCurrentIndex(0);
            QVERIFY(click_element(tab, "document.getElementById('name')"));
            // The view passes keyboard input to a child widget, its focus proxy, so the keys are
            // sent there. The text is then read back to make sure it arrived before the tab goes
            // behind.
            QTest::keyClicks(tab->focusProxy(), "unsent words");
            QTRY_COMPARE(run_javascript(tab->page(), "document.getElementById('name').value").toString(),
                         QStringLiteral("unsent words"));
            (*window)->tab_widget->setCurrentIndex(1);
        }
        // 40 minutes is past the time for freezing and for sleeping.
        pass(40min, window->get());
        // Answers come in order: the page has answered the sweep's question
        // once it has answered this one.
        run_javascript(tab->page(), "0");
        QCOMPARE(tab->page()->lifecycleState(), LifecycleState::Active);
        // The words would be lost if the page had been discarded and loaded again in between.
        if (reason == "typed")
            QCOMPARE(run_javascript(tab->page(), "document.getElementById('name').value").toString(),
                     QStringLiteral("unsent words"));
    }

    void put_to_sleep_from_the_tab_menu()
    {
        const auto window = window_with_background_tab(QStringLiteral("/ticking"));
        QWebEngineView *tab = view_at(window->get(), 0);
        QMenu *current_menu = open_tab_menu(window->get(), 1);
        QVERIFY(current_menu);
        const auto entries = current_menu->actions();
        // "Put Tab to Sleep" is the last entry of the menu.
        QVERIFY(!entries.last()->isEnabled());  // not the tab in view
        current_menu->close();
        // The clock is not moved here: chosen by hand, sleep does not wait for the idle time.
        QVERIFY(choose(open_tab_menu(window->get(), 0), QStringLiteral("Put Tab to Sleep")));
        QTRY_COMPARE(tab->page()->lifecycleState(), LifecycleState::Discarded);
        QTRY_VERIFY(static_cast<TabStrip *>((*window)->tab_widget)->is_shown_asleep(0));
    }

    // Reading mode shows a view of its own in the tab for a while; once it
    // has been left and is gone, the sweeps go on over the tabs that remain.
    void a_tab_read_in_reading_mode_sleeps_after_it_is_left()
    {
        const auto window = window_with_background_tab(QStringLiteral("/title/Background"));
        QWebEngineView *front = (*window)->current_web_view();
        {
            LoadWatcher loaded(front);
            front->load(server.url("/article"));
            QVERIFY(loaded.wait_ok());
        }
        click_toolbar_action(window->get(), (*window)->reading_btn);
        // Set while the reading view is current. It becomes null when that view is deleted, which
        // is how the test knows that it is gone.
        QPointer<QWebEngineView> reading((*window)->current_web_view());
        QVERIFY(reading != front);
        click_toolbar_action(window->get(), (*window)->reading_btn);
        QTRY_VERIFY(!reading);
        QCOMPARE((*window)->current_web_view(), front);

        pass(40min, window->get());
        // The sweep comes after the reading view was deleted, so it must get by without it and
        // still reach the tab at index 0.
        QTRY_COMPARE(view_at(window->get(), 0)->page()->lifecycleState(), LifecycleState::Discarded);
        QCOMPARE(front->page()->lifecycleState(), LifecycleState::Active);
    }

    void low_memory_sends_the_least_recently_shown_to_sleep_first()
    {
        OpenWindow window;
        window->tab_sleep->set_clock([this] { return now; });
        QList<QWebEngineView *> tabs{window->current_web_view()};
        for (const char *title : {"B", "C", "Front"}) {
            // A minute between the tabs gives them different times, from Home as the one unseen
            // longest, through B and C, to Front.
            now += 1min;
            tabs << window->add_new_tab(server.titled(title));
            QTRY_COMPARE_WITH_TIMEOUT(tabs.last()->title(), QString::fromLatin1(title), web_timeout);
        }
        QTRY_COMPARE_WITH_TIMEOUT(tabs[0]->title(), QStringLiteral("Home"), web_timeout);
        MemoryFigures memory{8000, 500};  // a tenth would be 800
        // The reading looks at the local `memory` by reference, so changing its figures below
        // changes what the next check sees.
        MemoryPressure::instance().set_reading([&memory] { return memory; });
        const auto asleep = [&tabs] {
            QList<bool> states;
            for (QWebEngineView *tab : tabs)
                states << (tab->page()->lifecycleState() == LifecycleState::Discarded);
            return states;
        };
        MemoryPressure::instance().check();
        // 500 is under the limit of 800. One check sends one tab to sleep, Home first and B at the
        // next.
        QTRY_COMPARE(asleep(), (QList<bool>{true, false, false, false}));
        MemoryPressure::instance().check();
        QTRY_COMPARE(asleep(), (QList<bool>{true, true, false, false}));
        // Above 800 there is no shortage, so this check must leave C awake.
        memory.available_mb = 900;
        MemoryPressure::instance().check();
        memory.available_mb = 100;
        // Off in the preferences: nothing more goes.
        stores::open(stores::settings)->setValue(keys::tab_sleep_under_pressure, false);
        MemoryPressure::instance().check();
        stores::open(stores::settings)->setValue(keys::tab_sleep_under_pressure, true);
        // A round trip through C, the next in line, leaves time for a sleep begun by mistake to
        // show before the states are compared.
        run_javascript(tabs[2]->page(), "0");
        QCOMPARE(asleep(), (QList<bool>{true, true, false, false}));
        // The tab in view never goes.
        MemoryPressure::instance().check();
        QTRY_COMPARE(asleep(), (QList<bool>{true, true, true, false}));
        // Memory is still low, but the tab in front is the last one awake, and it stays.
        MemoryPressure::instance().check();
        run_javascript(tabs[3]->page(), "0");
        QCOMPARE(asleep(), (QList<bool>{true, true, true, false}));
        // MemoryPressure is one shared instance that outlives this test, so the reading that
        // refers to the local `memory` is replaced by one that gives no figures.
        MemoryPressure::instance().set_reading([] { return std::nullopt; });
    }

    void sleeping_tabs_stay_in_the_session_and_restored_ones_start_asleep()
    {
        // Declared outside the block, so that the state is still there when the first window has
        // gone and the second is built from it.
        WindowState saved;
        {
            const auto window = window_with_background_tab(QStringLiteral("/title/Sleeper"));
            QWebEngineView *tab = view_at(window->get(), 0);
            (*window)->tab_sleep->put_to_sleep(tab);
            QTRY_COMPARE(tab->page()->lifecycleState(), LifecycleState::Discarded);
            // Taken while the tab is asleep: its address, title and history must be saved although
            // its page is discarded.
            saved = (*window)->session_state();
        }
        QCOMPARE(int(saved.tabs.size()), 2);
        QCOMPARE(saved.tabs[0].url, server.titled("Sleeper"));
        QCOMPARE(saved.tabs[0].title, QStringLiteral("Sleeper"));
        QVERIFY(!saved.tabs[0].history.isEmpty());

        // The first window has already fetched this page, so what matters is that the number does
        // not grow when the session is restored.
        const int loads = server.request_count("/title/Sleeper");
        auto *restored = new TarnelBrowser(false, &saved);
        restored->show();
        QTRY_COMPARE_WITH_TIMEOUT(restored->current_web_view()->title(), QStringLiteral("Front"), web_timeout);
        auto *strip = static_cast<TabStrip *>(restored->tab_widget);
        QVERIFY(strip->is_shown_asleep(0));
        QVERIFY(!strip->is_shown_asleep(1));
        // By now Front has loaded, yet the restored sleeper has asked the server for nothing. Its
        // page is fetched after the click below.
        QCOMPARE(server.request_count("/title/Sleeper"), loads);
        QTest::mouseClick(restored->tab_widget->tabBar(), Qt::LeftButton, {},
                          restored->tab_widget->tabBar()->tabRect(0).center());
        QTRY_COMPARE_WITH_TIMEOUT(view_at(restored, 0)->title(), QStringLiteral("Sleeper"), web_timeout);
        QVERIFY(!strip->is_shown_asleep(0));
        restored->close();
    }

    void the_rules_data()
    {
        QTest::addColumn<int>("which");
        // -1 sets no fact, so the tab may sleep. The numbers 0 to 6 each set a single one, which
        // must be enough to keep it awake.
        QTest::newRow("nothing keeps it") << -1;
        for (int which = 0; which < 7; ++which)
            QTest::newRow(qPrintable(QStringLiteral("fact %1 keeps it").arg(which))) << which;
    }

    void the_rules()
    {
        QFETCH(int, which);
        TabFacts facts;
        // The position in this array is the number in the row's name, so 4 is typed text. A fact
        // added here also needs the loop in the_rules_data() to count one further.
        bool *const each[] = {&facts.current, &facts.audible, &facts.loading, &facts.developer_tools,
                              &facts.typed, &facts.capturing, &facts.opener};
        if (which >= 0)
            *each[which] = true;
        QCOMPARE(may_sleep(facts), which < 0);
        const SleepTimes times{5min, 30min};
        // With 5 and 30 minutes, 299 seconds is one second short and 5 minutes exactly is enough
        // to freeze. A tab already frozen is left alone at 10 minutes and discarded at 30. Times
        // of 0 turn both steps off.
        QCOMPARE(sleep_step(299s, false, times), SleepStep::none);
        QCOMPARE(sleep_step(5min, false, times), SleepStep::freeze);
        QCOMPARE(sleep_step(10min, true, times), SleepStep::none);
        QCOMPARE(sleep_step(30min, true, times), SleepStep::discard);
        QCOMPARE(sleep_step(30min, false, SleepTimes{0min, 0min}), SleepStep::none);
        TabFacts asked;
        // An answer is refused if it is missing altogether or if a value is not a boolean, such as
        // "no" for typed.
        QVERIFY(!read_page_answer(QVariant(), asked));
        QVERIFY(!read_page_answer(QVariantMap{{"typed", "no"}, {"capturing", false}, {"opener", false}}, asked));
        // The figures are in kB and are turned into whole MB by dividing by 1024: 16318480 gives
        // 15936 and 8159240 gives 7968, with the remainder dropped. MemFree is passed over, and
        // without MemAvailable there is no result.
        const auto memory = memory_from_meminfo("MemTotal:       16318480 kB\nMemFree:  1 kB\nMemAvailable:    8159240 kB\n");
        QVERIFY(memory && memory->total_mb == 15936 && memory->available_mb == 7968);
        QVERIFY(!memory_from_meminfo("MemTotal: 1 kB\n"));
    }
};

TARNEL_TEST_MAIN(TabSleepTest)
#include "tst_tab_sleep.moc"
