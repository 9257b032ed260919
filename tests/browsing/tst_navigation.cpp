/*
 * Drives browser windows through typed addresses, searches, blocked hosts and history moves, and
 * checks them by title, by address and by what a local server was asked for. The block lists and
 * the home page are written before the first window opens, since the windows depend on both. The
 * server is shared by the whole run, so its request counts add up from test to test. Search
 * settings are removed after each test, which keeps a chosen engine from reaching the next one.
 * The last, table-driven test needs no window and puts lists of addresses straight to
 * history_step.
 */
#include "app/tarnel_browser.h"
#include "browsing/advanced_web_view.h"
#include "browsing/history_steps.h"
#include "settings/data_locations.h"
#include "settings/settings_stores.h"
#include "support/modal_driver.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QWebEngineHistory>
#include <QWebEngineView>

using testsupport::OpenWindow;

class NavigationTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

    // The same server under the name localhost, the one host in the block list. An address built
    // here is refused because of its host, whatever its path.
    QString listed(const QString &path) const
    {
        return QStringLiteral("http://localhost:%1%2").arg(server.port()).arg(path);
    }

    static void type_and_return(TarnelBrowser *window, const QString &text)
    {
        window->url_bar->setText(text);
        QTest::keyClick(window->url_bar, Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        // The first text lists hosts, the second holds filter rules, where a line starting with an
        // exclamation mark is a comment. The rule by-rule matches part of an address, so it
        // catches /img/by-rule.png on a host that is not listed.
        QVERIFY(testsupport::write_block_lists("localhost\n", "! test rules\nby-rule\n"));

        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
        // Three images for three cases: one on the listed host, one caught by the rule, and one
        // that must get through to show that images are fetched at all.
        server.add_page("/filtered",
                        QStringLiteral("<html><head><title>Filtered</title></head><body>"
                                       "<img src=\"%1\"><img src=\"/img/by-rule.png\">"
                                       "<img src=\"/img/allowed.png\"></body></html>")
                            .arg(listed(QStringLiteral("/img/listed.png")))
                            .toUtf8());
        server.add_page("/search", "<html><head><title>Results</title></head></html>");
    }

    void cleanup()
    {
        auto settings = stores::open(stores::settings);
        settings->remove(keys::search_engine);
        settings->remove(keys::custom_search);
    }

    void a_typed_address_loads_as_typed()
    {
        OpenWindow window;
        type_and_return(window.get(), server.titled(QStringLiteral("Typed")).toString());
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Typed - Tarnel Browser"), 30000);
    }

    void a_bare_host_is_completed_with_https()
    {
        OpenWindow window;
        type_and_return(window.get(), QStringLiteral("unreachable.example"));
        // Only the completed address is checked, as no page can load from this host. The final
        // slash is the empty path filled in.
        QTRY_COMPARE_WITH_TIMEOUT(window->url_bar->text(), QStringLiteral("https://unreachable.example/"), 30000);
    }

    void words_are_searched_on_the_chosen_engine()
    {
        auto settings = stores::open(stores::settings);
        settings->setValue(keys::search_engine, QStringLiteral("Custom"));
        // The braces mark where the words go: x y z becomes x+y+z in the address.
        settings->setValue(keys::custom_search, server.url(QStringLiteral("/search")).toString() + "?q={}");
        OpenWindow window;
        type_and_return(window.get(), QStringLiteral("x y z"));
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Results - Tarnel Browser"), 30000);
        QCOMPARE(window->url_bar->text(), server.url(QStringLiteral("/search")).toString() + "?q=x+y+z");
    }

    void a_listed_host_is_refused_with_a_warning()
    {
        OpenWindow window;
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Home - Tarnel Browser"), 30000);
        testsupport::SeenMessage seen;
        // Set up before Return is pressed. The result is checked with no waiting, so the box must
        // have been shown and accepted by the time type_and_return comes back.
        testsupport::accept_next_message_box(&seen);
        type_and_return(window.get(), listed(QStringLiteral("/title/Danger")));

        QVERIFY(seen.shown);
        QCOMPARE(seen.title, QStringLiteral("Security Warning"));
        QCOMPARE(seen.text, QStringLiteral("This website has been identified as potentially dangerous."));
        QCOMPARE(window->current_web_view()->url(), server.titled(QStringLiteral("Home")));
        QCOMPARE(server.request_count("/title/Danger"), 0);
    }

    void listed_hosts_and_rules_are_blocked_inside_pages()
    {
        OpenWindow window;
        auto *view = window->add_new_tab(server.url(QStringLiteral("/filtered")));
        QVERIFY(testsupport::LoadWatcher(view).wait_ok());
        // The allowed image shows that the page has got as far as its pictures; zeros read earlier
        // would prove nothing. The count is exactly 1 because no earlier test loads this page.
        QTRY_COMPARE_WITH_TIMEOUT(server.request_count("/img/allowed.png"), 1, 30000);
        QCOMPARE(server.request_count("/img/listed.png"), 0);
        QCOMPARE(server.request_count("/img/by-rule.png"), 0);
    }

    void the_filter_outlives_the_window_that_installed_it()
    {
        OpenWindow kept;
        {
            OpenWindow later;  // installs its own filter on the shared profile
            later.close_and_wait();
        }
        // Earlier tests have fetched this image already, so the new request is counted from here.
        // The blocked image needs no such start, as its count must stay 0 throughout.
        const int before = server.request_count("/img/allowed.png");
        auto *view = kept->add_new_tab(server.url(QStringLiteral("/filtered")));
        QVERIFY(testsupport::LoadWatcher(view).wait_ok());
        QTRY_COMPARE_WITH_TIMEOUT(server.request_count("/img/allowed.png"), before + 1, 30000);
        QCOMPARE(server.request_count("/img/by-rule.png"), 0);
    }

    void back_forward_and_home()
    {
        OpenWindow window;
        auto *view = window->current_web_view();
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Home"), 30000);
        window->navigate_forward();  // nothing ahead: stays
        window->navigate_back();     // nothing behind: stays
        QCOMPARE(view->url(), server.titled(QStringLiteral("Home")));

        window->navigate_to_url(server.titled(QStringLiteral("Next")));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Next"), 30000);
        window->navigate_back();
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Home"), 30000);
        window->navigate_forward();
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Next"), 30000);
        window->go_home();
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Home"), 30000);
        // Home, Next and Home again: going home adds an entry, while the steps back and forward
        // add none.
        QCOMPARE(view->history()->count(), 3);
    }

    // A host typed without a scheme is tried over HTTPS first; this server
    // speaks only HTTP, so the attempt fails and the plain page is loaded.
    // Back and Forward then move between the pages the user saw.
    void back_and_forward_pass_over_a_failed_https_attempt()
    {
        OpenWindow window;
        auto *view = window->current_web_view();
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Home"), 30000);
        const QUrl home = view->url();
        QUrl plain = server.titled(QStringLiteral("Plain"));
        plain.setHost(QStringLiteral("fallback.tarnel.test"));
        testsupport::LoadWatcher typed(view);
        // Cutting off the scheme leaves host, port and path, so the browser has to choose https
        // itself and then fall back to the address in plain.
        type_and_return(window.get(), plain.toString().mid(QStringLiteral("http://").size()));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Plain"), 30000);
        QVERIFY(typed.wait_ok());
        QCOMPARE(view->url(), plain);

        // One press must be one page. A step that stopped at the failed https entry between the
        // two would show an address other than the expected one.
        for (const auto &[key, expected] : {std::pair{Qt::Key_Left, home}, std::pair{Qt::Key_Right, plain},
                                            std::pair{Qt::Key_Left, home}}) {
            // A person reads the page before going on.
            QCOMPARE(testsupport::run_javascript(view->page(), QStringLiteral("document.readyState")).toString(),
                     QStringLiteral("complete"));
            testsupport::LoadWatcher step(view);
            testsupport::press(window.get(), key, Qt::AltModifier);
            QVERIFY(step.wait_ok());
            QCOMPARE(view->url(), expected);
        }
    }

    void the_steps_pass_over_failed_attempts_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("back");
        QTest::addColumn<int>("forward");
        const QString a = QStringLiteral("http://a.example/");
        const QString secure = QStringLiteral("https://x.example/p?q");
        const QString plain = QStringLiteral("http://x.example/p?q");
        // The numbers are indexes into the list, and -1 means there is nowhere to go. From 2,
        // entry 1 is the https twin of the current page and is passed over, so Back gives 0.
        QTest::newRow("attempt between two pages") << QStringList{a, secure, plain} << 2 << 0 << -1;
        QTest::newRow("forward over it") << QStringList{a, secure, plain} << 0 << -1 << 2;
        // The only entry behind is the failed attempt, so Back has nowhere to go although the
        // index is 1.
        QTest::newRow("attempt first: nothing behind") << QStringList{secure, plain} << 1 << -1 << -1;
        QTest::newRow("attempt on a port") << QStringList{a, "https://x.example:8080/", "http://x.example:8080/"} << 2 << 0 << -1;
        // The entry after the secure one is a different address, so the secure page was really
        // seen and Back must stop there.
        QTest::newRow("secure page then another plain page") << QStringList{secure, a} << 1 << 0 << -1;
        // No plain twin follows the secure entry, so it counts as a page and Back from it gives 0.
        QTest::newRow("secure page the user saw last") << QStringList{a, secure} << 1 << 0 << -1;
    }

    void the_steps_pass_over_failed_attempts()
    {
        QFETCH(QStringList, entries);
        QFETCH(int, current);
        QList<QUrl> urls;
        for (const QString &entry : entries)
            urls << QUrl(entry);
        // QTEST compares the result with the named column of the current row; -1 asks for a step
        // back and 1 for a step forward.
        QTEST(history_step(urls, current, -1), "back");
        QTEST(history_step(urls, current, 1), "forward");
    }
};

TARNEL_TEST_MAIN(NavigationTest)
#include "tst_navigation.moc"
