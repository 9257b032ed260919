/*
 * Checks how browser tabs are opened, switched, closed and recorded by driving real windows
 * against pages from the test server. A window starts with the stored home page in tab 0, so the
 * tabs a test adds count from index 1. initTestCase stores that home page before the first window
 * is made, and the later tests rely on it. Where a test needs settled pages it waits for load and
 * title first, so that the window title and address bar can be compared directly after the action
 * under test.
 */
#include "app/tarnel_browser.h"
#include "browsing/advanced_web_view.h"
#include "browsing/tab_manager.h"
#include "settings/settings_stores.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"

#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

using testsupport::OpenWindow;

class TabsTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;


    // Opens a tab for each address after the home tab and waits for each.
    static void open_loaded(TarnelBrowser *window, const QList<QUrl> &addresses)
    {
        // A finished load is not enough: until the page's own title arrives the engine may report
        // the address as the title, so a title starting with "http" means it is still to come.
        for (const QUrl &address : addresses) {
            auto *view = window->add_new_tab(address);
            testsupport::LoadWatcher(view).wait_ok();
            QTRY_VERIFY_WITH_TIMEOUT(!view->title().startsWith(QLatin1String("http")), 30000);
        }
    }

private slots:
    void initTestCase()
    {
        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
        // As in the program, a window prepares the engine's storage before
        // any view exists; moving it under live pages breaks their loads.
        OpenWindow().close_and_wait();
    }

    void a_view_has_its_page_settings()
    {
        // A bare view without a window shows that these settings come from the view itself.
        AdvancedWebView view;
        const QWebEngineSettings *s = view.settings();
        QVERIFY(s->testAttribute(QWebEngineSettings::JavascriptEnabled));
        // Windows open only after the user's click: the engine's pop-up blocker.
        QVERIFY(!s->testAttribute(QWebEngineSettings::JavascriptCanOpenWindows));
        QVERIFY(s->testAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls));
        QVERIFY(!s->testAttribute(QWebEngineSettings::HyperlinkAuditingEnabled));
        QVERIFY(view.favicon().isNull());
    }

    void a_view_announces_the_page_icon()
    {
        AdvancedWebView view;
        // The spy is attached before the load starts, so an early icon signal cannot be missed.
        QSignalSpy announced(&view, &AdvancedWebView::faviconChanged);
        view.load(server.url(QStringLiteral("/with-icon")));
        QTRY_VERIFY_WITH_TIMEOUT(!view.favicon().isNull(), 30000);
        QVERIFY(!announced.isEmpty());
        QVERIFY(!announced.last().at(0).value<QIcon>().isNull());
    }

    void new_tabs_become_current_and_are_recorded()
    {
        OpenWindow window;
        auto *view = window->add_new_tab(server.titled(QStringLiteral("Second")));
        // The home tab has index 0 and the new one index 1, and both need an entry in the access
        // record.
        QCOMPARE(window->tab_widget->count(), 2);
        QCOMPARE(window->current_web_view(), view);
        QVERIFY(window->tab_manager->tab_last_accessed.contains(0));
        QVERIFY(window->tab_manager->tab_last_accessed.contains(1));
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Second - Tarnel Browser"), 30000);
        QTRY_COMPARE(window->url_bar->text(), server.titled(QStringLiteral("Second")).toString());
    }

    void switching_tabs_refreshes_the_window()
    {
        OpenWindow window;
        open_loaded(window.get(), {server.titled(QStringLiteral("One")), server.titled(QStringLiteral("Two"))});
        // The tab opened last, "Two" at index 2, is current here, so going to index 1 is a real
        // change. Both pages have loaded, so title and address must be right at once, without
        // waiting.
        window->tab_widget->setCurrentIndex(1);
        QCOMPARE(window->windowTitle(), QStringLiteral("One - Tarnel Browser"));
        QCOMPARE(window->url_bar->text(), server.titled(QStringLiteral("One")).toString());
    }

    void closing_the_current_tab_shows_its_neighbour()
    {
        OpenWindow window;
        open_loaded(window.get(), {server.titled(QStringLiteral("Left")), server.titled(QStringLiteral("Right"))});
        window->tab_widget->setCurrentIndex(1);
        // The pointer turns null when the widget is destroyed, which shows that the closed view is
        // freed and not just taken out of the tab bar.
        QPointer<QWidget> closed = window->tab_widget->widget(1);

        window->close_tab(1);
        QCOMPARE(window->tab_widget->count(), 2);
        // The tabs were Home 0, Left 1, Right 2. With Left gone, Right moves down to 1 and becomes
        // current.
        QCOMPARE(window->tab_widget->currentIndex(), 1);
        QCOMPARE(window->windowTitle(), QStringLiteral("Right - Tarnel Browser"));
        QCOMPARE(window->url_bar->text(), server.titled(QStringLiteral("Right")).toString());
        QTRY_VERIFY(closed.isNull());
        // Index 1 is renewed by the new current tab, then dropped with the
        // closed one; index 2 keeps the entry of the tab that stood there.
        QVERIFY(!window->tab_manager->tab_last_accessed.contains(1));
        QVERIFY(window->tab_manager->tab_last_accessed.contains(2));

        // Right is now the last tab, so there is no neighbour after it and the window falls back
        // to Home at index 0.
        window->close_tab(1);
        QCOMPARE(window->windowTitle(), QStringLiteral("Home - Tarnel Browser"));
    }

    void closing_another_tab_leaves_the_current_one()
    {
        OpenWindow window;
        open_loaded(window.get(), {server.titled(QStringLiteral("Kept"))});
        // Kept is current at index 1. Removing Home shifts it to 0, and the title and address must
        // survive that shift.
        window->close_tab(0);
        QCOMPARE(window->tab_widget->count(), 1);
        QCOMPARE(window->windowTitle(), QStringLiteral("Kept - Tarnel Browser"));
        QCOMPARE(window->url_bar->text(), server.titled(QStringLiteral("Kept")).toString());
    }

    void closing_the_only_tab_closes_the_window()
    {
        // Made with new because the window is expected to delete itself once closed, which an
        // object on the stack must not do.
        auto *window = new TarnelBrowser();
        window->show();
        QPointer<TarnelBrowser> alive(window);
        QPointer<QWidget> view = window->current_web_view();
        window->close_tab(0);
        QVERIFY(!window->isVisible());
        // Closing the only tab hides the window but leaves the tab and its view in place. Both are
        // destroyed later, when the event loop runs inside the wait below.
        QCOMPARE(window->tab_widget->count(), 1);
        QVERIFY(!view.isNull());
        // The closed window goes away with its pages.
        QTRY_VERIFY(alive.isNull());
        QVERIFY(view.isNull());
    }

    void a_page_opening_a_window_gets_a_new_tab()
    {
        OpenWindow window;
        auto *opener = window->add_new_tab(server.url(QStringLiteral("/blank-link")));
        QVERIFY(testsupport::LoadWatcher(opener).wait_ok());
        QTRY_COMPARE_WITH_TIMEOUT(opener->title(), QStringLiteral("Links"), 30000);

        QVERIFY(testsupport::click_element(opener, QStringLiteral("document.getElementById('open')")));
        // Home, the opener and the opened page make three tabs, the new one at index 2.
        QTRY_COMPARE_WITH_TIMEOUT(window->tab_widget->count(), 3, 30000);
        auto *opened = window->current_web_view();
        QVERIFY(opened != opener);
        // The opened page must share its opener's profile, and with it the cookies and session.
        QCOMPARE(opened->page()->profile(), opener->page()->profile());
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Opened - Tarnel Browser"), 30000);
        QCOMPARE(window->tab_widget->tabText(2), QStringLiteral("Opened"));
    }

    void a_private_flag_tab_makes_one_private_profile()
    {
        OpenWindow window;
        auto *first = window->add_new_tab(server.titled(QStringLiteral("P1")), QStringLiteral("New Tab"), true);
        auto *second = window->add_new_tab(server.titled(QStringLiteral("P2")), QStringLiteral("New Tab"), true);
        QVERIFY(window->private_profile);
        // The flag concerns the tab and not the window: both tabs use the one private profile
        // while the window itself stays out of private mode.
        QVERIFY(!window->private_mode);
        QCOMPARE(first->page()->profile(), window->private_profile.get());
        QCOMPARE(second->page()->profile(), window->private_profile.get());
    }
};

TARNEL_TEST_MAIN(TabsTest)
#include "tst_tabs.moc"
