// Windows that pages open: sized pop-ups, and those opened without a click.
#include "app/tarnel_browser.h"
#include "page_requests/page_requests.h"
#include "page_requests/site_permissions.h"
#include "popups/popup_window.h"
#include "support/modal_driver.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <QWebEngineView>

using testsupport::OpenWindow;

namespace {

// Milliseconds, used as the upper limit of the polling macros. They go on as soon as the condition
// holds, so a passing run seldom comes near it.
constexpr int web_timeout = 30000;

// Finds a pop-up among the application's top-level widgets, as none of the tests is handed one. It
// gives null while no pop-up is visible, which lets callers poll it.
PopupWindow *open_popup()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *popup = qobject_cast<PopupWindow *>(widget); popup && popup->isVisible())
            return popup;
    }
    return nullptr;
}

// Matches the action by its exact text. Callers ask the result for isVisible() at once, so the
// action has to sit in the address bar even while it is hidden.
QAction *blocked_indicator(TarnelBrowser *window)
{
    for (QAction *action : window->url_bar->actions()) {
        if (action->text() == QLatin1String("Pop-up blocked"))
            return action;
    }
    return nullptr;
}

// Clicks the indicator in the address bar and chooses the menu entry that
// begins with `entry`.
void choose_from_indicator(TarnelBrowser *window, const QString &entry)
{
    // QLineEdit shows an action through a tool button of its own, and a mouse click needs that
    // widget. The button is recognised by its default action.
    QAction *indicator = blocked_indicator(window);
    QToolButton *button = nullptr;
    for (auto *candidate : window->url_bar->findChildren<QToolButton *>()) {
        if (candidate->defaultAction() == indicator)
            button = candidate;
    }
    // A failing check returns from this helper alone. The test is marked as failed, but the caller
    // still runs its next line.
    QVERIFY(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QMenu *menu = nullptr;
    // Polled because the menu may appear after the click has returned. The cast stays null if the
    // active pop-up widget is not a menu.
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    for (QAction *action : menu->actions()) {
        if (action->text().startsWith(entry)) {
            // Return triggers the menu's active action, so the entry has to be made active first.
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no entry %1").arg(entry)));
}

}  // namespace

// One server, and so one origin, serves all the tests, which Qt Test runs in the order they are
// declared. The test of a blocked window comes before the one that stores an allowance for that
// origin.
class PopupsTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

    // Loads the page in a new tab and returns the current view, so that tab has to be the current
    // one. A wrong title only logs a warning, since QVERIFY cannot be used in a function that
    // returns a value.
    QWebEngineView *open_page(TarnelBrowser *window, const QString &path, const QString &title)
    {
        if (testsupport::title_in_new_tab(window, server.url(path)) != title)
            qWarning() << path << "did not load";
        return window->current_web_view();
    }

private slots:
    void initTestCase()
    {
        // The width and height ask for a sized window, and onclick gives the call the user gesture
        // that the timer page lacks.
        server.add_page("/sign-in", "<html><head><title>Shop</title></head><body>"
                                    "<button id=\"pay\" onclick=\"window.open('/title/Pay', 'pay', "
                                    "'width=420,height=360')\">pay</button></body></html>");
        server.add_page("/bank", "<html><head><title>Bank</title></head><body>"
                                 "<button id=\"open\" onclick=\"window.open('/basic-auth', 'bank', "
                                 "'width=500,height=400')\">open</button></body></html>");
        // The timer fires 300 ms after the script runs, with no click behind it. No size is given,
        // so the window becomes a tab once it is allowed.
        server.add_page("/timer", "<html><head><title>Timer</title></head><body>"
                                  "<script>setTimeout(() => window.open('/title/Later'), 300)</script></body></html>");
        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
    }

    void a_sized_window_opens_apart_and_closes_itself()
    {
        OpenWindow window;
        QWebEngineView *shop = open_page(window.get(), QStringLiteral("/sign-in"), QStringLiteral("Shop"));
        QVERIFY(testsupport::click_element(shop, QStringLiteral("document.getElementById('pay')")));
        PopupWindow *found = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((found = open_popup()), web_timeout);
        // QPointer turns null when the widget is destroyed, so the wait further down proves that
        // the pop-up was deleted and not merely hidden.
        QPointer<PopupWindow> popup(found);
        QTRY_COMPARE_WITH_TIMEOUT(popup->web_view()->title(), QStringLiteral("Pay"), web_timeout);
        // The requested 420 by 360 belongs to the page alone; the address field takes nothing from
        // it.
        QCOMPARE(popup->web_view()->size(), QSize(420, 360));
        QCOMPARE(popup->address()->text(), server.titled(QStringLiteral("Pay")).toString());
        QVERIFY(popup->address()->isReadOnly());
        QCOMPARE(window->tab_widget->count(), 2);  // no tab for it

        testsupport::run_javascript(popup->web_view()->page(), QStringLiteral("window.close()"));
        QTRY_VERIFY_WITH_TIMEOUT(popup.isNull(), web_timeout);
        QVERIFY(window->isVisible());
    }

    void a_window_opened_without_a_click_is_blocked_and_the_indicator_opens_it()
    {
        OpenWindow window;
        QWebEngineView *timer = open_page(window.get(), QStringLiteral("/timer"), QStringLiteral("Timer"));
        QTRY_VERIFY_WITH_TIMEOUT(blocked_indicator(window.get())->isVisible(), web_timeout);
        QCOMPARE(window->tab_widget->count(), 2);
        // Blocking has to come before loading: the server must not have seen the address at all.
        QCOMPARE(server.request_count("/title/Later"), 0);

        choose_from_indicator(window.get(), QStringLiteral("Open "));
        QTRY_COMPARE_WITH_TIMEOUT(window->tab_widget->count(), 3, web_timeout);
        QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("Later"), web_timeout);
        // The opened tab has to share the opener's profile, and with it cookies and logins.
        QCOMPARE(window->current_web_view()->page()->profile(), timer->page()->profile());
        // The opened tab is now current, so the timer's tab is brought back to check that its own
        // notice is gone too.
        window->tab_widget->setCurrentWidget(timer);
        QVERIFY(!blocked_indicator(window.get())->isVisible());
    }

    // A pop-up's page is answered as a tab's: its sign-in is asked in the
    // dialog, and nothing is sent unasked.
    void a_pop_up_is_asked_what_a_tab_is_asked()
    {
        OpenWindow window;
        QWebEngineView *bank = open_page(window.get(), QStringLiteral("/bank"), QStringLiteral("Bank"));
        // Set up before the click, so that it is ready when the sign-in dialog appears.
        testsupport::DialogRefuser sign_ins("SignInDialog");
        QVERIFY(testsupport::click_element(bank, QStringLiteral("document.getElementById('open')")));
        PopupWindow *popup = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((popup = open_popup()), web_timeout);
        QTRY_COMPARE_WITH_TIMEOUT(popup->web_view()->title(), QStringLiteral("Sign-in needed"), web_timeout);
        QCOMPARE(sign_ins.shown(), 1);
        for (const testsupport::RecordedRequest &request : server.requests())
            QVERIFY(request.path != "/basic-auth" || request.headers.count("Authorization") == 0);

        // open_popup() accepts any visible pop-up, so one left open could be found by a later
        // search.
        popup->close();
    }

    // The page's own console cannot raise the indicator: a line that looks
    // like the browser's note, with no window.open, shows nothing.
    void a_page_cannot_fake_a_blocked_pop_up()
    {
        OpenWindow window;
        QWebEngineView *view = open_page(window.get(), QStringLiteral("/title/Quiet"), QStringLiteral("Quiet"));
        // The title is changed last, so seeing it shows that the lines before it have been logged.
        testsupport::run_javascript(view->page(), QStringLiteral(
            "console.log('tarnel:popup-blocked https://evil.example/');"
            "for (const line of ['tarnel:popup-blocked', 'tarnel:popup-blocked:']) console.log(line + ' https://evil.example/');"
            "document.title = 'Logged'"));
        QTRY_COMPARE(view->title(), QStringLiteral("Logged"));
        // An indicator that stays away cannot be polled for, so a late message gets half a second
        // to arrive.
        QTest::qWait(500);
        QVERIFY(!blocked_indicator(window.get())->isVisible());
    }

    void always_allowing_a_site_lets_its_timers_open_windows()
    {
        OpenWindow window;
        open_page(window.get(), QStringLiteral("/timer"), QStringLiteral("Timer"));
        QTRY_VERIFY_WITH_TIMEOUT(blocked_indicator(window.get())->isVisible(), web_timeout);
        choose_from_indicator(window.get(), QStringLiteral("Always Allow Pop-ups"));
        QTRY_COMPARE_WITH_TIMEOUT(window->tab_widget->count(), 3, web_timeout);
        const QString origin = server.url(QString()).toString();
        // The optional tells a stored yes from a stored no and from no decision at all.
        QCOMPARE(window->page_requests->decisions().decision(origin, QStringLiteral("popups")), std::optional<bool>(true));

        // The next visit's timer opens its tab unasked.
        open_page(window.get(), QStringLiteral("/timer"), QStringLiteral("Timer"));
        // Three tabs were open; the second visit adds its own tab as the fourth, and its timer
        // adds the fifth.
        QTRY_COMPARE_WITH_TIMEOUT(window->tab_widget->count(), 5, web_timeout);
        QVERIFY(!blocked_indicator(window.get())->isVisible());
    }

    void a_private_window_remembers_nothing_on_disk()
    {
        const QString origin = server.url(QString()).toString();
        // An allowance left on disk by an earlier test would stop the block and spoil the last
        // check.
        SitePermissions::on_disk()->forget(origin, QStringLiteral("popups"));
        OpenWindow window(true);
        open_page(window.get(), QStringLiteral("/timer"), QStringLiteral("Timer"));
        QTRY_VERIFY_WITH_TIMEOUT(blocked_indicator(window.get())->isVisible(), web_timeout);
        choose_from_indicator(window.get(), QStringLiteral("Always Allow Pop-ups"));
        QTRY_COMPARE_WITH_TIMEOUT(window->tab_widget->count(), 3, web_timeout);
        // The choice holds inside the private window, while the store on disk must have no entry,
        // not even a refusal.
        QCOMPARE(window->page_requests->decisions().decision(origin, QStringLiteral("popups")), std::optional<bool>(true));
        QVERIFY(!SitePermissions::on_disk()->decision(origin, QStringLiteral("popups")).has_value());
    }
};

TARNEL_TEST_MAIN(PopupsTest)
#include "tst_popups.moc"
