/*
 * Opens real browser windows, mostly on pages from a local test server, and checks their starting
 * state, their monitoring of the machine, and what passes from one window to the next. The home
 * page goes into the settings store before a window is built, because the window loads its first
 * tab from there. The store is cleared after each test, so every test has to prepare its own
 * values. Titles and addresses arrive asynchronously and are waited for, while the state set up by
 * construction is compared at once.
 */
#include "app/engine_flags.h"
#include "app/tarnel_browser.h"
#include "browsing/browser_profile.h"
#include "browsing/tab_manager.h"
#include "settings/data_locations.h"
#include "settings/preference_reads.h"
#include "settings/settings_stores.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "tools/performance_monitor.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

using testsupport::OpenWindow;

// The server is a member, so its pages stay available for all tests of the run.
class MainWindowTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

    static void store_home_page_value(const QVariant &value)
    {
        auto settings = stores::open(stores::settings);
        if (value.isNull())
            settings->remove(keys::home_page);
        else
            settings->setValue(keys::home_page, value);
    }

private slots:
    void cleanup()
    {
        // Runs after the test's own windows have gone out of scope. The test for the default home
        // page relies on it, since it stores nothing itself and would otherwise open the address
        // left by an earlier test.
        stores::open(stores::settings)->clear();
    }

    void construction_builds_the_window()
    {
        store_home_page_value(server.titled(QStringLiteral("Home")).toString());
        OpenWindow window;

        QCOMPARE(window->tab_widget->count(), 1);
        QVERIFY(window->tab_widget->tabsClosable());
        QCOMPARE(window->geometry(), QRect(100, 100, 1200, 800));
        QCOMPARE(window->cpu_label->text(), QStringLiteral("CPU: 0%"));
        QCOMPARE(window->memory_label->text(), QStringLiteral("Memory: 0%"));
        QCOMPARE(window->progress_bar->maximumHeight(), 3);
        QVERIFY(!window->private_mode);
        QVERIFY(!window->private_profile);
        QCOMPARE(window->current_web_view()->page()->profile(), browser_profile());

        // Waiting for the title means the page has reported itself, so the tab text and the
        // address can be compared directly below. The progress bar gets its own wait, as loading
        // may end later than the title arrives.
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Home - Tarnel Browser"), 30000);
        QCOMPARE(window->tab_widget->tabText(0), QStringLiteral("Home"));
        QCOMPARE(window->url_bar->text(), server.titled(QStringLiteral("Home")).toString());
        QTRY_VERIFY(!window->progress_bar->isVisible());
    }

    // Nobody sees the figures of a minimised or hidden window: none are read.
    void cpu_and_memory_are_read_only_while_the_window_is_seen()
    {
        store_home_page_value(server.titled(QStringLiteral("Home")).toString());
        OpenWindow window;
        QVERIFY(!window->performance_monitor->is_paused());
        window->showMinimized();
        // Minimising and restoring go through the window system, so their effect is waited for.
        // Hiding and showing take effect within the call and are checked immediately.
        QTRY_VERIFY(window->performance_monitor->is_paused());
        window->showNormal();
        QTRY_VERIFY(!window->performance_monitor->is_paused());
        // A label that leaves its starting text shows that readings really resumed, not just that
        // the pause flag was reset.
        QTRY_VERIFY_WITH_TIMEOUT(window->cpu_label->text() != QStringLiteral("CPU: 0%"), 10000);
        window->hide();
        QVERIFY(window->performance_monitor->is_paused());
        window->show();
        QVERIFY(!window->performance_monitor->is_paused());
    }

    void without_a_stored_home_page_the_default_one_opens()
    {
        OpenWindow window;
        QTRY_COMPARE_WITH_TIMEOUT(window->url_bar->text(), default_home_page(), 30000);
        QVERIFY(default_home_page().startsWith(QLatin1String("https://")));
    }

    void an_empty_home_page_loads_nothing()
    {
        store_home_page_value(QString());
        OpenWindow window;
        QCOMPARE(window->tab_widget->count(), 1);
        QVERIFY(window->current_web_view()->url().isEmpty());
    }

    void cache_folder_and_engine_flags_are_prepared()
    {
        const QString cache = web_cache_folder();
        // Both folders are removed first, so that finding the cache folder later proves that
        // opening a window creates it. Removing a folder that does not exist counts as success.
        QVERIFY(QDir(cache).removeRecursively());
        QVERIFY(QDir(app_data_folder()).removeRecursively());
        OpenWindow window;

        QVERIFY(QDir(cache).exists());
        QVERIFY(cache.endsWith(QLatin1String("TarnelBrowser/Cache")));
        // The switches this process started with stay in front, once.
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        QVERIFY(flags.startsWith("--host-resolver-rules=\"MAP tarnel.test 127.0.0.1,"));
        QVERIFY(flags.endsWith(
            QStringLiteral(" --disk-cache-dir=\"%1\" --disk-cache-size=50000000").arg(cache).toLocal8Bit()));
        QCOMPARE(browser_profile()->cachePath(), cache);
        QCOMPARE(browser_profile()->persistentStoragePath(), cache);
        OpenWindow second;
        // Preparing the flags again for a second window must not append the cache switches twice.
        QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), flags);
    }

    void engine_flags_keep_inherited_switches_data()
    {
        QTest::addColumn<QByteArray>("inherited");
        QTest::addColumn<QByteArray>("flags");
        // The folder contains a space, so the switch needs its quotes to remain one argument.
        const QByteArray own = "--disk-cache-dir=\"/c d\" --disk-cache-size=50000000";
        QTest::newRow("none") << QByteArray() << own;
        // Blank input counts as nothing, so the result does not start with a stray space.
        QTest::newRow("blank") << QByteArray(" \t") << own;
        // The trailing space of the input is dropped before joining, leaving exactly one space
        // between the switches.
        QTest::newRow("one switch") << QByteArray("--enable-logging ") << "--enable-logging " + own;
        // The space inside the quotes has to survive; tidying every run of spaces or splitting on
        // them could break the value.
        QTest::newRow("quoted") << QByteArray("--a=\"b c\" --d") << "--a=\"b c\" --d " + own;
    }

    void engine_flags_keep_inherited_switches()
    {
        QFETCH(QByteArray, inherited);
        QFETCH(QByteArray, flags);
        QCOMPARE(engine_flags(inherited, QStringLiteral("/c d")), flags);
    }

    void geometry_and_toolbar_state_survive_a_new_window()
    {
        store_home_page_value(server.titled(QStringLiteral("Geometry")).toString());
        {
            OpenWindow first;
            first->setGeometry(150, 120, 900, 640);
            first->findChild<QToolBar *>(QStringLiteral("NavigationToolbar"))->hide();
            // The first window must finish closing before the second is built, because the second
            // starts from what closing stored.
            first.close_and_wait();
        }
        OpenWindow second;
        QCOMPARE(second->geometry().size(), QSize(900, 640));
        // isHidden reports that the toolbar itself was hidden, whereas isVisible would also depend
        // on its window being shown.
        QVERIFY(second->findChild<QToolBar *>(QStringLiteral("NavigationToolbar"))->isHidden());
    }

    void the_last_window_closed_decides_what_is_stored()
    {
        store_home_page_value(server.titled(QStringLiteral("Two")).toString());
        {
            OpenWindow first;
            OpenWindow second;
            first->resize(700, 500);
            second->resize(800, 600);
            // The closing order decides the result: 700 by 500 is stored first, then 800 by 600
            // replaces it, and the third window opens with the latter.
            first.close_and_wait();
            second.close_and_wait();
        }
        OpenWindow third;
        QCOMPARE(third->geometry().size(), QSize(800, 600));
    }

    void a_private_window_starts_on_its_own_profile()
    {
        store_home_page_value(server.titled(QStringLiteral("Private")).toString());
        OpenWindow window(true);
        QVERIFY(window->private_mode);
        QVERIFY(window->private_profile);
        QVERIFY(window->private_profile->isOffTheRecord());
        // The page itself must use the private profile; merely owning an off-the-record profile
        // would not keep its browsing apart.
        QCOMPARE(window->current_web_view()->page()->profile(), window->private_profile.get());
        QTRY_COMPARE_WITH_TIMEOUT(window->tab_widget->tabText(0), QStringLiteral("Private"), 30000);
    }
};

TARNEL_TEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
