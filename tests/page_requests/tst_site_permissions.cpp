// What pages ask permission for (camera, location, notifications, screen
// sharing, protocol handlers): the bar that asks, the answer the page gets,
// decisions remembered and reset, and desktop notifications.
#include "app/tarnel_browser.h"
#include "app/theme_icon.h"
#include "browsing/user_input.h"
#include "page_requests/page_requests.h"
#include "page_requests/permission_bar.h"
#include "page_requests/site_permissions.h"
#include "page_requests/site_permissions_dialog.h"
#include "preferences/preferences_dialog.h"
#include "stores/password_bar.h"
#include "support/files.h"
#include "support/modal_driver.h"
#include "support/notification_service.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWebEngineView>

using testsupport::OpenWindow;

namespace {

constexpr int web_timeout = 30000;

// Each request leaves its outcome in the page's title.
const QByteArray asking_page = R"html(<html><head><title>Ask</title><script>
function done(text) { document.title = text; }
function ask(what) {
  if (what === 'camera')
    navigator.mediaDevices.getUserMedia({video: true}).then(
      s => { window.captured = s; done('camera tracks ' + s.getVideoTracks().length); }, e => done('camera ' + e.name));
  if (what === 'location')
    navigator.geolocation.getCurrentPosition(() => done('location not denied'),
      e => done(e.code === e.PERMISSION_DENIED ? 'location denied' : 'location not denied'), {timeout: 3000});
  if (what === 'notifications')
    Notification.requestPermission().then(answer => done('notifications ' + answer));
  if (what === 'clipboard')
    navigator.clipboard.readText().then(text => done('clipboard read ' + text), e => done('clipboard ' + e.name));
  if (what === 'screen')
    navigator.mediaDevices.getDisplayMedia({video: true}).then(
      s => { window.captured = s; done('screen tracks ' + s.getVideoTracks().length); }, e => done('screen ' + e.name));
}
function handle() {
  navigator.registerProtocolHandler('web+tarnel', location.origin + '/handled?link=%s', 'Tarnel test');
}
function notify() {
  window.shown = new Notification('Hello', {body: 'From the test', tag: 'greeting'});
  window.shown.onclick = () => done('clicked');
  window.shown.onclose = () => done('closed');
}
</script></head><body><button id="share" onclick="ask('screen')">Share</button>
<button id="paste" onclick="ask('clipboard')">Paste</button>
<a id="link" href="web+tarnel:hello">a link of the site's own kind</a></body></html>)html";

// Found by type, so a window is expected to hold one such bar; null if it has none.
PermissionBar *bar_of(TarnelBrowser *window)
{
    return window->findChild<PermissionBar *>();
}

QString page_title(TarnelBrowser *window)
{
    return window->current_web_view()->title();
}

// A fresh site (its own port) with the asking page, open in `window`.
void open_asking_page(TarnelBrowser *window, testsupport::TestServer &server)
{
    // The page is added before the load, or the server would have nothing to answer with. The
    // site's port keeps its decisions apart from those of other tests, although they share one
    // home folder.
    server.add_page("/ask", asking_page);
    window->current_web_view()->load(server.url(QStringLiteral("/ask")));
    // Later helpers rely on this title: each request made by the page replaces "Ask" with its
    // outcome.
    QTRY_COMPARE_WITH_TIMEOUT(page_title(window), QStringLiteral("Ask"), web_timeout);
}

// Reading the clipboard needs the page to have the focus: a click gives it.
void ask(TarnelBrowser *window, const QString &what)
{
    if (what == QLatin1String("clipboard")) {
        QVERIFY(testsupport::click_element(window->current_web_view(), QStringLiteral("document.getElementById('paste')")));
        return;
    }
    // Runs the request from a script, without a click on the page. Screen sharing is refused when
    // asked for in this way, and a test below depends on that.
    testsupport::run_javascript(window->current_web_view()->page(), QStringLiteral("ask('%1')").arg(what));
}

// The asking page loaded afresh, asking again.
void reload_and_ask(TarnelBrowser *window, const QString &what)
{
    window->current_web_view()->reload();
    // Works because the outcome of the last request has replaced "Ask". If the old page still bore
    // that title, the wait would end before the reload had happened.
    QTRY_COMPARE_WITH_TIMEOUT(page_title(window), QStringLiteral("Ask"), web_timeout);
    ask(window, what);
}

// The bar's question, once it shows.
QString question_asked(TarnelBrowser *window)
{
    PermissionBar *bar = bar_of(window);
    // QTRY_VERIFY leaves its function with a bare return, which one returning a QString does not
    // allow; the lambda takes that return. After a failed wait the function therefore goes on and
    // returns whatever text the bar holds.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), web_timeout); }();
    return bar->question()->text();
}

// The bar must be showing, since the clicks go to its widgets. The box is clicked only when it
// differs from `remember`, as a second click would undo the first.
void answer(TarnelBrowser *window, bool allow, bool remember = true)
{
    PermissionBar *bar = bar_of(window);
    if (bar->remember()->isChecked() != remember)
        QTest::mouseClick(bar->remember(), Qt::LeftButton);
    QTest::mouseClick(allow ? bar->allow() : bar->block(), Qt::LeftButton);
}

// The sign on the tab at `index` that its page captures, if it shows one.
QAbstractButton *capture_sign(TarnelBrowser *window, int index)
{
    // Null in two cases: the tab has no widget on its left side, or that widget holds no capture
    // sign.
    QWidget *signs = window->tab_widget->tabBar()->tabButton(index, QTabBar::LeftSide);
    return signs ? signs->findChild<QAbstractButton *>(QStringLiteral("TabCaptureSign")) : nullptr;
}

QString site_of(const testsupport::TestServer &server)
{
    return QStringLiteral("127.0.0.1:%1").arg(server.port());
}

}  // namespace

// The notification service belongs to the test object, so it is there before any window opens and
// is shared by all the tests. What it has received adds up from one to the next.
class SitePermissionsTest : public QObject
{
    Q_OBJECT

    testsupport::NotificationService notifications;

private slots:
    void initTestCase()
    {
        // The engine's stand-in camera; the question stays the browser's.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --use-fake-device-for-media-stream");
        // Without the service in place, the notification tests would fail later and for a less
        // obvious reason.
        QVERIFY(notifications.registered());
        // The text that the "clipboard allowed" row expects the page to read back.
        QApplication::clipboard()->setText(QStringLiteral("secret clip"));
        testsupport::store_home_page(QUrl(QStringLiteral("about:blank")));
    }

    // QTest runs this after each test, failed ones too. The screen sharing test moves the clock of
    // UserInput ahead, and the tests after it need the real one.
    void cleanup()
    {
        UserInput::instance().set_clock(&std::chrono::steady_clock::now);
    }

    // `what` is the argument of the page's ask(), `wants` the end of the bar's question, and
    // `outcome` the title the page takes. Each permission has an allowed and a blocked row, so an
    // answer that went the wrong way round would show.
    void the_bar_asks_and_the_page_gets_the_answer_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("wants");
        QTest::addColumn<bool>("allow");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("camera allowed") << "camera" << "use your camera" << true << "camera tracks 1";
        QTest::newRow("camera blocked") << "camera" << "use your camera" << false << "camera NotAllowedError";
        // There is no position source here: allowed, the page hears of no
        // position, but not of a refusal.
        QTest::newRow("location allowed") << "location" << "know your location" << true << "location not denied";
        QTest::newRow("location blocked") << "location" << "know your location" << false << "location denied";
        QTest::newRow("notifications allowed") << "notifications" << "show notifications" << true
                                               << "notifications granted";
        QTest::newRow("notifications blocked") << "notifications" << "show notifications" << false
                                               << "notifications denied";
        QTest::newRow("clipboard allowed") << "clipboard" << "read your clipboard" << true
                                           << "clipboard read secret clip";
        QTest::newRow("clipboard blocked") << "clipboard" << "read your clipboard" << false << "clipboard NotAllowedError";
    }

    // Answered once with "Remember this decision", the site is answered the
    // same without asking, until the decision is reset from the indicator.
    void the_bar_asks_and_the_page_gets_the_answer()
    {
        QFETCH(QString, what);
        QFETCH(QString, wants);
        QFETCH(bool, allow);
        QFETCH(QString, outcome);
        testsupport::TestServer server;
        OpenWindow window;
        open_asking_page(window.get(), server);
        ask(window.get(), what);
        QCOMPARE(question_asked(window.get()), site_of(server) + " wants to " + wants);
        // Remembers the decision, which is the default of answer(); the steps below build on that.
        answer(window.get(), allow);
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), outcome, web_timeout);
        QVERIFY(!bar_of(window.get())->isVisible());

        reload_and_ask(window.get(), what);
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), outcome, web_timeout);
        // Checked after the outcome is in. Right after the reload the bar would be hidden in any
        // case.
        QVERIFY(!bar_of(window.get())->isVisible());

        // The indicator's menu resets it; the site asks again.
        QTest::mouseClick(window->security_indicator, Qt::LeftButton);
        // Looked up by name after the click that opens it.
        QMenu *menu = window->findChild<QMenu *>(QStringLiteral("SiteInfoMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QAction *reset = nullptr;
        // Matched by the beginning of the text, since the rest of the entry depends on the
        // permission.
        for (QAction *action : menu->actions()) {
            if (action->text().startsWith(QStringLiteral("Reset ")))
                reset = action;
        }
        QVERIFY(reset);
        // An action is no widget and cannot be clicked itself, so the click goes to the place in
        // the menu where it is drawn.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(reset).center());
        // The reset removed the decision itself, so the question below comes from having none and
        // not from some other rule.
        QVERIFY(window->page_requests->decisions().all(QStringLiteral("http://") + site_of(server)).empty());
        reload_and_ask(window.get(), what);
        QCOMPARE(question_asked(window.get()), site_of(server) + " wants to " + wants);
        // Answers the question that is still open, and leaves no new decision behind.
        answer(window.get(), false, false);
    }

    void a_decision_not_remembered_is_asked_again()
    {
        testsupport::TestServer server;
        OpenWindow window;
        open_asking_page(window.get(), server);
        ask(window.get(), QStringLiteral("camera"));
        // Called for the wait alone: the bar has to show before it can be answered.
        question_asked(window.get());
        answer(window.get(), true, false);
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("camera tracks 1"), web_timeout);
        reload_and_ask(window.get(), QStringLiteral("camera"));
        // Allowed a moment ago and asked about again, so the permission did not outlast the page
        // it was given to.
        QCOMPARE(question_asked(window.get()), site_of(server) + " wants to use your camera");
        answer(window.get(), false, false);
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("camera NotAllowedError"), web_timeout);
    }

    // A question is never left hanging: closing the bar refuses, and so does
    // leaving the site.
    void closing_the_bar_or_leaving_the_site_refuses()
    {
        testsupport::TestServer server;
        // A second server has another port and so counts as another site.
        testsupport::TestServer elsewhere;
        OpenWindow window;
        open_asking_page(window.get(), server);
        ask(window.get(), QStringLiteral("camera"));
        question_asked(window.get());
        // The bar's tool button closes it; "Allow" and "Block" are reached through functions of
        // their own.
        QTest::mouseClick(bar_of(window.get())->findChild<QToolButton *>(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("camera NotAllowedError"), web_timeout);
        // The page was refused, but no decision was stored: closing the bar answers this one
        // request.
        QVERIFY(window->page_requests->decisions().all(QStringLiteral("http://") + site_of(server)).empty());

        // The page is still loaded, so it can ask for something else without a reload.
        ask(window.get(), QStringLiteral("location"));
        question_asked(window.get());
        window->current_web_view()->load(elsewhere.titled(QStringLiteral("Elsewhere")));
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("Elsewhere"), web_timeout);
        // The page that asked is gone and cannot report its outcome; what can be seen is that its
        // question does not hang over the next site.
        QVERIFY(!bar_of(window.get())->isVisible());
    }

    // The bar asks only while its tab shows.
    void a_background_tab_is_asked_when_it_is_shown()
    {
        testsupport::TestServer server;
        OpenWindow window;
        open_asking_page(window.get(), server);
        ask(window.get(), QStringLiteral("camera"));
        question_asked(window.get());
        // The new tab becomes the current one and puts the asking page in the background with its
        // question open.
        window->add_new_tab(QUrl(QStringLiteral("about:blank")));
        QTRY_VERIFY(!bar_of(window.get())->isVisible());
        // The asking page is in the first tab.
        window->tab_widget->setCurrentIndex(0);
        // The page did not ask again: the open question was kept while its tab was hidden.
        QCOMPARE(question_asked(window.get()), site_of(server) + " wants to use your camera");
        answer(window.get(), true, false);
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("camera tracks 1"), web_timeout);
    }

    // Screen sharing is asked every time, and only after a click on the page:
    // a page's timer gets a refusal without a question. While the page
    // shares, its tab and the address bar say so; a click there stops it.
    void screen_sharing_is_asked_after_a_click_every_time_and_shows_while_it_runs()
    {
        testsupport::TestServer server;
        OpenWindow window;
        open_asking_page(window.get(), server);
        // Kept for the scripts below, which ask the same page about its capture.
        QWebEnginePage *page = window->current_web_view()->page();
        ask(window.get(), QStringLiteral("screen"));
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("screen NotAllowedError"), web_timeout);
        // Refused without a question, as the request came from a script and no click went before
        // it.
        QVERIFY(!bar_of(window.get())->isVisible());

        QVERIFY(testsupport::click_element(window->current_web_view(), QStringLiteral("document.getElementById('share')")));
        QCOMPARE(question_asked(window.get()), site_of(server) + " wants to share your whole screen");
        // Every request for the screen is a new question, so there is nothing to remember and no
        // box to tick.
        QVERIFY(!bar_of(window.get())->remember()->isVisible());
        // Clicks the button directly, because answer() would try to tick the box that is hidden
        // here.
        QTest::mouseClick(bar_of(window.get())->allow(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("screen tracks 1"), web_timeout);
        // Even an allowed capture leaves no decision behind that could answer the next request.
        QVERIFY(window->page_requests->decisions().all(QStringLiteral("http://") + site_of(server)).empty());

        // The action is a child of the address field and is there whether or not it is visible, so
        // one pointer serves until the end of the test.
        QAction *address_sign = window->url_bar->findChild<QAction *>(QStringLiteral("AddressCaptureSign"));
        QVERIFY(address_sign);
        QTRY_VERIFY(address_sign->isVisible());
        QCOMPARE(address_sign->toolTip(), QStringLiteral("Using your screen: click to stop"));
        QVERIFY(capture_sign(window.get(), 0));

        // Not remembered: the page's timer, once the click is long past, is
        // refused unasked.
        UserInput::instance().set_clock([] { return std::chrono::steady_clock::now() + std::chrono::seconds(30); });
        // Sets the title back first, so that the outcome awaited below is that of the new request.
        // The clock now runs 30 seconds ahead, which makes the earlier click too old to count.
        testsupport::run_javascript(page, QStringLiteral("document.title = 'Ask'; setTimeout(() => ask('screen'), 50)"));
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("screen NotAllowedError"), web_timeout);
        QVERIFY(!bar_of(window.get())->isVisible());

        address_sign->trigger();
        // The track itself must have ended, not just its sign. Asked repeatedly, because stopping
        // takes effect in the page a little later.
        QTRY_COMPARE_WITH_TIMEOUT(testsupport::run_javascript(page, QStringLiteral("captured.getTracks()[0].readyState")),
                                  QVariant(QStringLiteral("ended")), web_timeout);
        QTRY_VERIFY(!address_sign->isVisible());
        // Both signs go, whichever of them was clicked.
        QTRY_VERIFY(!capture_sign(window.get(), 0));
    }

    // A tab in the background that uses the camera shows it; its sign stops
    // it; a page that stops its own camera loses the sign.
    void a_background_tab_shows_its_capture()
    {
        testsupport::TestServer server;
        OpenWindow window;
        open_asking_page(window.get(), server);
        // Taken while the asking tab is current; once the new tab opens, current_web_view() is
        // another page.
        QWebEnginePage *page = window->current_web_view()->page();
        ask(window.get(), QStringLiteral("camera"));
        question_asked(window.get());
        // Not remembered, so that the second round further down is asked again and has a question
        // to answer.
        answer(window.get(), true, false);
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("camera tracks 1"), web_timeout);
        window->add_new_tab(QUrl(QStringLiteral("about:blank")));
        QAction *address_sign = window->url_bar->findChild<QAction *>(QStringLiteral("AddressCaptureSign"));
        // The address bar speaks for the tab that shows, and the blank one captures nothing.
        QTRY_VERIFY(!address_sign->isVisible());
        // The sign on the tab itself remains, so a capture in the background can still be seen and
        // stopped.
        QAbstractButton *sign = capture_sign(window.get(), 0);
        QVERIFY(sign);
        QCOMPARE(sign->toolTip(), QStringLiteral("Using your camera: click to stop"));
        QTest::mouseClick(sign, Qt::LeftButton);
        // Looked up anew each time, since the old sign may be destroyed along with the capture.
        QTRY_VERIFY(!capture_sign(window.get(), 0));
        // Stopped, not loaded again: the page keeps what it had.
        QCOMPARE(testsupport::run_javascript(page, QStringLiteral("captured.getTracks()[0].readyState")),
                 QVariant(QStringLiteral("ended")));

        window->tab_widget->setCurrentIndex(0);
        // A fresh page, so that "Ask" returns as the title and the new capture has an outcome of
        // its own.
        reload_and_ask(window.get(), QStringLiteral("camera"));
        question_asked(window.get());
        answer(window.get(), true, false);
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("camera tracks 1"), web_timeout);
        // The first tab is current again, so its capture shows in the address bar as well.
        QVERIFY(address_sign->isVisible());
        // The page ends its capture a while later, as a call ends.
        testsupport::run_javascript(page, QStringLiteral("setTimeout(() => captured.getTracks().forEach(t => t.stop()), 2000)"));
        // Nobody clicked a sign this time: the page's own stop() has to be noticed. The wait
        // covers the two seconds of the page's timer.
        QTRY_VERIFY_WITH_TIMEOUT(!address_sign->isVisible(), web_timeout);
        QVERIFY(!capture_sign(window.get(), 0));
    }

    // Bars over the page lie one below the other.
    void the_bar_lies_below_another_bar_over_the_page()
    {
        testsupport::TestServer server;
        OpenWindow window;
        open_asking_page(window.get(), server);
        // Puts the offer up directly with a made-up login, which saves going through a login form.
        // The question that follows has to find its place beside a bar already there.
        window->password_bar->ask_to_save(window->current_web_view(),
                                          LoginOffer{QStringLiteral("http://") + site_of(server), QStringLiteral("me"),
                                                     QStringLiteral("secret"), false});
        QVERIFY(window->password_bar->isVisible());
        ask(window.get(), QStringLiteral("camera"));
        question_asked(window.get());
        QVERIFY(window->password_bar->isVisible());
        // Touching edges are allowed; what must not happen is that one bar covers part of the
        // other.
        QVERIFY(!bar_of(window.get())->geometry().intersects(window->password_bar->geometry()));
        answer(window.get(), false, false);
        QTRY_VERIFY(!bar_of(window.get())->isVisible());
        // Answering the question closes its own bar and leaves the offer to save open.
        QVERIFY(window->password_bar->isVisible());
    }

    // A question closed without an answer three times is not asked again.
    void a_question_dismissed_three_times_is_refused_unasked()
    {
        testsupport::TestServer server;
        OpenWindow window;
        open_asking_page(window.get(), server);
        ask(window.get(), QStringLiteral("camera"));
        // Round 0 closes the question asked just above. Rounds 1 and 2 load the page again first,
        // so three questions are closed in all.
        for (int time = 0; time < 3; ++time) {
            if (time > 0)
                reload_and_ask(window.get(), QStringLiteral("camera"));
            question_asked(window.get());
            QTest::mouseClick(bar_of(window.get())->findChild<QToolButton *>(), Qt::LeftButton);
            // Waits for the refusal in each round; reload_and_ask() needs the title to have
            // changed from "Ask".
            QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("camera NotAllowedError"), web_timeout);
        }
        // The fourth request: the page gets the same refusal as before, but the bar stays away.
        reload_and_ask(window.get(), QStringLiteral("camera"));
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("camera NotAllowedError"), web_timeout);
        QVERIFY(!bar_of(window.get())->isVisible());
        // The refusal comes from the count of closed questions and not from a stored "Block".
        QVERIFY(window->page_requests->decisions().all(QStringLiteral("http://") + site_of(server)).empty());
    }

    // An allowed handler opens the links of its scheme.
    void a_protocol_handler_is_asked_for_and_then_used()
    {
        testsupport::TestServer server;
        // The page the handler leads to: handle() registers /handled on the same site with the
        // link as its parameter.
        server.add_page("/handled", "<html><head><title>Handled</title></head><body>handled</body></html>");
        OpenWindow window;
        open_asking_page(window.get(), server);
        // The page sets no title for this request, so the test follows it through the bar.
        testsupport::run_javascript(window->current_web_view()->page(), QStringLiteral("handle()"));
        QCOMPARE(question_asked(window.get()), site_of(server) + " wants to open web+tarnel: links");
        // Allowed without being remembered, and still enough for the link clicked next.
        answer(window.get(), true, false);
        QTRY_VERIFY(!bar_of(window.get())->isVisible());
        QVERIFY(testsupport::click_element(window->current_web_view(), QStringLiteral("document.getElementById('link')")));
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("Handled"), web_timeout);
        // The browser puts the link in place of %s in percent-encoded form, so ":" arrives as %3A.
        // Decoding in full gives the link back as the page wrote it.
        QCOMPARE(window->current_web_view()->url().query(QUrl::FullyDecoded), QStringLiteral("link=web+tarnel:hello"));
    }

    // A notification of an allowed site reaches the desktop's notification
    // service with the site's name; clicking it there brings its tab forward
    // and tells the page; the page closing it closes it on the desktop.
    void notifications_reach_the_desktop_and_clicks_come_back()
    {
        testsupport::TestServer server;
        OpenWindow window;
        open_asking_page(window.get(), server);
        ask(window.get(), QStringLiteral("notifications"));
        question_asked(window.get());
        answer(window.get(), true);
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("notifications granted"), web_timeout);

        // The service is shared by the tests, so the new notification is recognised by the count
        // going up and not by its being 1.
        const std::size_t before = notifications.received().size();
        testsupport::run_javascript(window->current_web_view()->page(), QStringLiteral("notify()"));
        QTRY_COMPARE_WITH_TIMEOUT(notifications.received().size(), before + 1, web_timeout);
        // A copy, since the list grows again further down while the id is still needed.
        const testsupport::ReceivedNotification shown = notifications.received().back();
        QCOMPARE(shown.app_name, QStringLiteral("Tarnel Browser"));
        QCOMPARE(shown.summary, QStringLiteral("Hello"));
        QVERIFY2(shown.body.contains(QStringLiteral("From the test")), qPrintable(shown.body));
        // The site's name is added by the browser; the page sent only "From the test".
        QVERIFY2(shown.body.contains(site_of(server)), qPrintable(shown.body));
        // "default" is the action a desktop calls when the notification itself is clicked; without
        // it a click would not come back.
        QVERIFY(shown.actions.contains(QStringLiteral("default")));

        // Remembered so that the test can tell whether the click brought this tab back, and can
        // reach its page meanwhile.
        QWebEngineView *site_view = window->current_web_view();
        window->add_new_tab(QUrl(QStringLiteral("about:blank")));
        // The site's tab must really be in the background, or the check after the click would hold
        // without anything having happened.
        QVERIFY(window->current_web_view() != site_view);
        notifications.click(shown.id);
        QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view(), site_view, web_timeout);
        // The page's own onclick ran, which is more than the tab having come forward.
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("clicked"), web_timeout);

        testsupport::run_javascript(site_view->page(), QStringLiteral("window.shown.close()"));
        // Read from the service's list each time: the copy in `shown` does not change.
        QTRY_VERIFY_WITH_TIMEOUT(notifications.received().back().closed, web_timeout);

        // Closed on the desktop, the page hears of it.
        testsupport::run_javascript(site_view->page(), QStringLiteral("notify(); done('shown again')"));
        QTRY_COMPARE_WITH_TIMEOUT(notifications.received().size(), before + 2, web_timeout);
        // The title was set anew so that "closed" below reports this second notification. The
        // first one set the same title when the page closed it.
        QCOMPARE(page_title(window.get()), QStringLiteral("shown again"));
        notifications.dismiss(notifications.received().back().id);
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("closed"), web_timeout);
    }

    // A private window remembers for as long as it is open, and nothing of
    // it reaches the disk.
    void a_private_window_remembers_nothing_on_disk()
    {
        // Outside the block, so the site has the same port for the checks made after the window is
        // gone.
        testsupport::TestServer server;
        {
            OpenWindow window(true);
            open_asking_page(window.get(), server);
            ask(window.get(), QStringLiteral("camera"));
            question_asked(window.get());
            // Remembered, which in a private window has to last for the reload below.
            answer(window.get(), true);
            QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("camera tracks 1"), web_timeout);
            reload_and_ask(window.get(), QStringLiteral("camera"));
            QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("camera tracks 1"), web_timeout);
            // The camera came back without a question, so the decision was in use inside the
            // window.
            QVERIFY(!bar_of(window.get())->isVisible());
        }
        // Looked at after the block has destroyed the window, when anything it would write on
        // closing has been written.
        QCOMPARE(SitePermissions::on_disk()->all(QStringLiteral("http://") + site_of(server)).size(), std::size_t(0));
        // Goes beyond the decisions: no file in the home folder may contain the site's host and
        // port, whatever it was written for.
        QCOMPARE(testsupport::files_holding(QDir::homePath(), site_of(server)), QStringList());
    }

    // Preferences › Privacy › "Site Permissions…" lists every remembered
    // decision and removes the chosen one.
    void preferences_list_and_remove_decisions()
    {
        // Stored before the window opens, so the dialog has to find decisions that were made
        // earlier. The two differ in permission, answer and port, which makes each row distinct.
        const auto decisions = SitePermissions::on_disk();
        decisions->remember(QStringLiteral("https://maps.example"), QStringLiteral("location"), true);
        decisions->remember(QStringLiteral("https://video.example:8443"), QStringLiteral("camera"), false);
        OpenWindow window;
        QStringList listed;
        // Each handler is in place before the click or key that opens its dialog, the inner one
        // being set up inside the outer. A modal dialog holds up the code that opened it, so a
        // handler set afterwards would come too late.
        testsupport::when_modal_shows("PreferencesDialog", [&](QWidget *widget) {
            auto *preferences = static_cast<PreferencesDialog *>(widget);
            // Brings the page with the button to the front; a click on a hidden page's button
            // would not count.
            preferences->tabs->setCurrentIndex(1);
            testsupport::when_modal_shows("SitePermissionsDialog", [&](QWidget *inner) {
                auto *dialog = static_cast<SitePermissionsDialog *>(inner);
                for (int row = 0; row < dialog->list->topLevelItemCount(); ++row) {
                    const QTreeWidgetItem *item = dialog->list->topLevelItem(row);
                    listed << item->text(0) + " " + item->text(1) + " " + item->text(2);
                }
                const auto rows = dialog->list->findItems(QStringLiteral("video.example:8443"), Qt::MatchExactly);
                // Checked before first(), which needs a row to return. A failure here leaves the
                // handler, not the test.
                QCOMPARE(rows.size(), 1);
                QTreeWidgetItem *video = rows.first();
                // The rows are drawn on the list's viewport, which is also what receives the
                // mouse. The click selects the row that the button then removes.
                QTest::mouseClick(dialog->list->viewport(), Qt::LeftButton, {},
                                  dialog->list->visualItemRect(video).center());
                QTest::mouseClick(dialog->remove_button, Qt::LeftButton);
                // Closes the inner dialog, so that the click which opened it returns and
                // Preferences can be closed in turn.
                dialog->accept();
            });
            QTest::mouseClick(preferences->site_permissions_button, Qt::LeftButton);
            // Preferences is cancelled, yet the removal is expected to stand: it takes effect in
            // its own dialog.
            QTest::mouseClick(preferences->cancel_button, Qt::LeftButton);
        });
        testsupport::press(window.get(), Qt::Key_Comma, Qt::ControlModifier);
        // Filled by the inner handler alone, so an empty list means that the dialog did not show.
        QTRY_VERIFY(!listed.isEmpty());
        QVERIFY2(listed.contains(QStringLiteral("maps.example Location Allowed")), qPrintable(listed.join('|')));
        QVERIFY2(listed.contains(QStringLiteral("video.example:8443 Camera Blocked")), qPrintable(listed.join('|')));
        // No decision at all, which is different from a stored "Blocked": the result is an empty
        // optional and not one holding false.
        QVERIFY(!decisions->decision(QStringLiteral("https://video.example:8443"), QStringLiteral("camera")));
        // The other decision is untouched, so the button removed the chosen row and not the whole
        // list.
        QCOMPARE(decisions->decision(QStringLiteral("https://maps.example"), QStringLiteral("location")),
                 std::optional<bool>(true));
    }
};

TARNEL_TEST_MAIN(SitePermissionsTest)
#include "tst_site_permissions.moc"
