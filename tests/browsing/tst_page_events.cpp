/*
 * Opens real browser windows against a local test server and checks what title changes, finished
 * loads and failed loads leave in the tab text, window title, address bar, progress bar and
 * history. The tests navigate and then poll with the QTRY macros, because the engine loads pages
 * and the recorder writes visits asynchronously. The server and the stored home page last for the
 * whole run, while the history is cleared before each test, so a test can compare the complete
 * list of visits.
 */
#include "app/tarnel_browser.h"
#include "browsing/advanced_web_view.h"
#include "settings/settings_stores.h"
#include "stores/enhanced_history_manager.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"

#include <QLineEdit>
#include <QTcpServer>
#include <QProgressBar>
#include <QTabWidget>
#include <QWebEngineView>

using testsupport::OpenWindow;

namespace {

// Reads the history afresh on each call, so a QTRY macro can poll it until a visit written on
// another thread turns up.
QStringList recorded_urls(TarnelBrowser *window)
{
    QStringList urls;
    const auto rows = window->history_manager->get_history();
    for (const HistoryVisit &visit : *rows)
        urls << visit.url;
    return urls;
}

// An address on this machine where nothing listens.
QUrl refused_address()
{
    // With no port given, the system picks a free one. The socket closes when probe leaves scope,
    // so the returned address names a port that has just stopped listening.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort()));
}

}  // namespace

// Qt Test runs initTestCase once and init before each test function and each data row. The server
// is a member, so it exists before initTestCase asks it for an address.
class PageEventsTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;


private slots:
    void initTestCase()
    {
        // New windows open at this page, and many tests wait for its title before they navigate. A
        // test that stores another home page has to put this one back.
        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
    }

    void init()
    {
        // A temporary manager is enough, since the visits live in a store that the windows' own
        // managers share.
        EnhancedHistoryManager().clear_history();
    }

    void titles_are_cut_on_tabs_only_data()
    {
        // The rows sit on both sides of the limit: 20 characters fit whole, while 21 are cut to
        // the first 20 plus three dots.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tab_text");
        QTest::newRow("20 characters") << "abcdefghijklmnopqrst" << "abcdefghijklmnopqrst";
        QTest::newRow("21 characters") << "abcdefghijklmnopqrstu" << "abcdefghijklmnopqrst...";
    }

    void titles_are_cut_on_tabs_only()
    {
        QFETCH(QString, title);
        QFETCH(QString, tab_text);
        OpenWindow window;
        window->navigate_to_url(server.titled(title));
        // The window title carries the uncut title. The tab is then compared without polling, so
        // its text must be set no later than the window title.
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), title + " - Tarnel Browser", 30000);
        QCOMPARE(window->tab_widget->tabText(0), tab_text);
    }

    void a_background_tab_changes_only_its_own_tab()
    {
        OpenWindow window;
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Home - Tarnel Browser"), 30000);
        // The slow answer leaves time to go back to tab 0, so the title and the end of the load
        // arrive while the new tab is in the background.
        const QUrl slow = server.url(QStringLiteral("/slow/1500/Background"));
        auto *background = window->add_new_tab(slow);
        window->tab_widget->setCurrentIndex(0);
        QVERIFY(testsupport::LoadWatcher(background).wait_ok());

        QTRY_COMPARE(window->tab_widget->tabText(1), QStringLiteral("Background"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Home - Tarnel Browser"));
        QCOMPARE(window->url_bar->text(), server.titled(QStringLiteral("Home")).toString());
        // Visits are written on the recorder's thread.
        QTRY_VERIFY(recorded_urls(window.get()).contains(slow.toString()));
        // The end of a background load must not leave the shared progress bar showing over the
        // home page.
        QVERIFY(!window->progress_bar->isVisible());
    }

    void a_failed_load_shows_an_escaped_error_page()
    {
        OpenWindow window;
        auto *view = window->current_web_view();
        const QStringList home_only{server.titled(QStringLiteral("Home")).toString()};
        // The home visit must be in the history before the failing load starts. Arriving later, it
        // would blur the final check that the failure added nothing.
        QTRY_COMPARE_WITH_TIMEOUT(recorded_urls(window.get()), home_only, 30000);
        // Port 1 refuses; the query tries to break out of the text and the link.
        const QUrl failing(QStringLiteral("http://127.0.0.1:1/?q=\"><b id=injected>x</b>"));
        const QString failed_text = failing.toString();
        window->navigate_to_url(failing);

        // The script gives an empty string while there is no h1, so polling can begin before the
        // error page exists. The later queries read their elements directly because the page is up
        // by then.
        QTRY_COMPARE_WITH_TIMEOUT(
            testsupport::run_javascript(view->page(), QStringLiteral("document.querySelector('h1') ? "
                                                                      "document.querySelector('h1').textContent : ''")),
            QVariant(QStringLiteral("Page failed to load")), 30000);
        // Put into the page unescaped, the query would create a real b element; a count of 0 shows
        // it stayed text. The href check covers the quote, which would otherwise end the attribute
        // early.
        QCOMPARE(testsupport::run_javascript(view->page(), QStringLiteral("document.querySelectorAll('b').length")),
                 QVariant(0));
        QCOMPARE(testsupport::run_javascript(view->page(), QStringLiteral("document.querySelector('a').getAttribute('href')")),
                 QVariant(failed_text));
        QCOMPARE(testsupport::run_javascript(view->page(), QStringLiteral("document.querySelector('a').textContent")),
                 QVariant(QStringLiteral("Try again")));
        QCOMPARE(testsupport::run_javascript(view->page(), QStringLiteral("document.querySelector('p').textContent")),
                 QVariant(QStringLiteral("The page at %1 could not be loaded.").arg(failed_text)));
        // The address bar keeps the address that failed; the error page is no visit.
        QCOMPARE(window->url_bar->text(), failed_text);
        QCOMPARE(recorded_urls(window.get()), home_only);
    }

    void a_failed_load_says_why_data()
    {
        QTest::addColumn<QUrl>("address");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("code");
        // The first two rows fail at different points: nothing listens on the first port, while
        // the engine turns port 1 down before connecting. Hence the different reasons and codes.
        QTest::newRow("refused") << refused_address() << "127.0.0.1 refused the connection."
                                 << "ERR_CONNECTION_REFUSED";
        QTest::newRow("port of another service")
            << QUrl(QStringLiteral("http://127.0.0.1:1/"))
            << "The browser does not connect to port 1: it belongs to services other than web pages."
            << "ERR_UNSAFE_PORT";
        QTest::newRow("name not found") << QUrl(QStringLiteral("http://nowhere.example/"))
                                        << "The name nowhere.example could not be found." << "ERR_NAME_NOT_RESOLVED";
        QTest::newRow("redirected for ever") << server.url(QStringLiteral("/loop"))
                                             << "127.0.0.1 sent the page on to other addresses too many times."
                                             << "ERR_TOO_MANY_REDIRECTS";
    }

    void a_failed_load_says_why()
    {
        QFETCH(QUrl, address);
        OpenWindow window;
        auto *view = window->current_web_view();
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Home"), 30000);
        window->navigate_to_url(address);
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Page failed to load"), 30000);
        // The page names what failed first, the reason after it.
        QCOMPARE(testsupport::run_javascript(view->page(), QStringLiteral("document.querySelector('p').textContent")),
                 QVariant(QStringLiteral("The page at %1 could not be loaded.").arg(address.toString())));
        // QTEST compares with the row's "reason" column directly, so that column needs no QFETCH.
        QTEST(testsupport::run_javascript(view->page(), QStringLiteral("document.getElementById('reason').textContent"))
                  .toString(),
              "reason");
        // The advice only has to be present; its wording is left free.
        QVERIFY(!testsupport::run_javascript(view->page(), QStringLiteral("document.getElementById('advice').textContent"))
                     .toString()
                     .isEmpty());
        QFETCH(QString, code);
        // The code must be the last text in the body, so anything added after it on the error page
        // breaks this check.
        QVERIFY(testsupport::run_javascript(view->page(), QStringLiteral("document.body.textContent"))
                    .toString()
                    .endsWith(QStringLiteral("Error code: ") + code));
    }

    // Without a network, the first page of the run fails like any other.
    void a_start_page_that_fails_says_why()
    {
        const QUrl refused = refused_address();
        // The refused address must be stored before the window is built, as that is when the start
        // page is chosen. The usual home page goes back before the first check, because a failing
        // check returns at once and would leave later tests with the wrong one.
        testsupport::store_home_page(refused);
        OpenWindow window;
        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
        auto *view = window->current_web_view();
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Page failed to load"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(
            testsupport::run_javascript(view->page(), QStringLiteral("document.getElementById('reason').textContent")),
            QVariant(QStringLiteral("127.0.0.1 refused the connection.")), 10000);
        QCOMPARE(window->url_bar->text(), refused.toString());
    }

    void a_load_replaced_by_another_shows_the_second_page()
    {
        OpenWindow window;
        auto *view = window->current_web_view();
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Home"), 30000);
        const QUrl slow = server.url(QStringLiteral("/slow/2000/Slow"));
        window->navigate_to_url(slow);
        // Once the address bar shows the slow address, the first load is under way and the next
        // navigation really replaces it.
        QTRY_COMPARE_WITH_TIMEOUT(window->url_bar->text(), slow.toString(), 30000);
        window->navigate_to_url(server.titled(QStringLiteral("Fast")));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Fast"), 30000);
        // The server answers the abandoned request in the end; whatever the
        // engine makes of that must not replace the page shown.
        QTRY_COMPARE_WITH_TIMEOUT(server.request_count("/slow/2000/Slow"), 1, 30000);
        // Delivers events already queued by the engine, so a late effect of the abandoned load
        // would show in the checks below.
        QCoreApplication::processEvents();
        QCOMPARE(view->title(), QStringLiteral("Fast"));
        QCOMPARE(view->url(), server.titled(QStringLiteral("Fast")));
    }

    void a_private_window_records_nothing()
    {
        {
            // The window makes one good start, one failed load and one more good load, and its
            // scope ends before the history is read, so visits from any of these steps would be
            // counted.
            OpenWindow window(true);
            auto *view = window->current_web_view();
            QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Home"), 30000);
            window->navigate_to_url(QUrl(QStringLiteral("http://127.0.0.1:1/")));
            QTRY_COMPARE_WITH_TIMEOUT(window->url_bar->text(), QStringLiteral("http://127.0.0.1:1/"), 30000);
            // The error page is a data: address in the view while the address bar keeps the failed
            // one, so the scheme tells when it has replaced the home page.
            QTRY_VERIFY_WITH_TIMEOUT(view->url().scheme() == QLatin1String("data"), 30000);
            window->navigate_to_url(server.titled(QStringLiteral("Secret")));
            QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Secret"), 30000);
        }
        QCOMPARE(EnhancedHistoryManager().get_history()->size(), std::size_t(0));
    }
};

TARNEL_TEST_MAIN(PageEventsTest)
#include "tst_page_events.moc"
