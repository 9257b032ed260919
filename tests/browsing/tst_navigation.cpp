#include "app/tarnel_browser.h"
#include "browsing/advanced_web_view.h"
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
        QVERIFY(testsupport::write_block_lists("localhost\n", "! test rules\nby-rule\n"));

        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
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
        QTRY_COMPARE_WITH_TIMEOUT(window->url_bar->text(), QStringLiteral("https://unreachable.example/"), 30000);
    }

    void words_are_searched_on_the_chosen_engine()
    {
        auto settings = stores::open(stores::settings);
        settings->setValue(keys::search_engine, QStringLiteral("Custom"));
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
        QCOMPARE(view->history()->count(), 3);
    }
};

TARNEL_TEST_MAIN(NavigationTest)
#include "tst_navigation.moc"
