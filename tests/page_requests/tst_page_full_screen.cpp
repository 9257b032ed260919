// A page's own full screen, as a video site's button asks for it: the view
// alone fills the screen, and every way out gives the window back as it was.
#include "app/tarnel_browser.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"

#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QWebEngineView>

using testsupport::OpenWindow;
using testsupport::press;

namespace {

constexpr int web_timeout = 30000;

// The title reports each stage, so a test need only read that: "Video" once loaded, "full" when
// the request is granted, "refused" with the error's name when it is not, and "left" when no
// element is full screen any more.
const QByteArray video_page = R"html(<html><head><title>Video</title></head><body>
<video id="video" width="320" height="180" style="background:black"></video>
<button id="full" onclick="document.getElementById('video').requestFullscreen().then(
    () => { document.title = 'full'; }, error => { document.title = 'refused ' + error.name; })">Full screen</button>
<script>
document.addEventListener('fullscreenchange', () => { if (!document.fullscreenElement) document.title = 'left'; });
</script></body></html>)html";

// Empty when no tab is current, so that a wait which keeps polling goes on instead of following a
// null pointer.
QString page_title(TarnelBrowser *window)
{
    return window->current_web_view() ? window->current_web_view()->title() : QString();
}

// All four parts must be visible; findChild() takes the first tool bar it finds in the window.
bool chrome_shown(TarnelBrowser *window)
{
    return window->findChild<QToolBar *>()->isVisible() && window->menuBar()->isVisible()
        && window->statusBar()->isVisible() && window->tab_widget->tabBar()->isVisible();
}

}  // namespace

// One server serves every test here. It is a member, so it outlives the windows the tests open,
// and the address of the stored home page stays good.
class PageFullScreenTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

    // The video page in a second tab of `window`, gone full screen by a click
    // on its button.
    void go_full_screen(TarnelBrowser *window)
    {
        // The home page stays in the first tab, which gives "switch" and "close" a tab to land on.
        window->add_new_tab(server.url(QStringLiteral("/video")));
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window), QStringLiteral("Video"), web_timeout);
        // A browser grants full screen to a page only on a user's gesture, so calling the script
        // directly would not do.
        QVERIFY(testsupport::click_element(window->current_web_view(), QStringLiteral("document.getElementById('full')")));
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window), QStringLiteral("full"), web_timeout);
    }

private slots:
    void initTestCase()
    {
        server.add_page("/video", video_page);
        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
    }

    // `way_out` selects the branch in the test below. "page" matches none of the named ones and
    // falls through to the last, where the page itself calls exitFullscreen().
    void the_page_fills_the_screen_and_every_way_out_restores_the_window_data()
    {
        QTest::addColumn<QString>("way_out");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("Escape") << "Escape" << false;
        QTest::newRow("Escape from a maximised window") << "Escape" << true;
        QTest::newRow("the page leaves") << "page" << false;
        QTest::newRow("F11") << "F11" << false;
        QTest::newRow("switching the tab") << "switch" << false;
        QTest::newRow("closing the tab") << "close" << true;
    }

    void the_page_fills_the_screen_and_every_way_out_restores_the_window()
    {
        QFETCH(QString, way_out);
        QFETCH(bool, maximised);
        OpenWindow window;
        // A window opens as the last one closed: normal or maximised.
        window->setWindowState(Qt::WindowNoState);
        // A known size and place, to compare with once the page has left full screen.
        window->setGeometry(120, 90, 900, 640);
        if (maximised)
            window->showMaximized();
        // The window system applies the state in its own time; recording it before it has settled
        // would give a wrong state to compare with.
        QTRY_COMPARE(window->windowState().testFlag(Qt::WindowMaximized), maximised);
        const Qt::WindowStates state_before = window->windowState();
        const QRect geometry_before = window->geometry();

        go_full_screen(window.get());
        // Used up to the way out and not after it, since closing the tab takes the view along.
        QWebEngineView *view = window->current_web_view();
        QVERIFY(window->isFullScreen());
        QVERIFY(!window->findChild<QToolBar *>()->isVisible());
        QVERIFY(!window->tab_widget->tabBar()->isVisible());
        QVERIFY(!window->statusBar()->isVisible());
        QVERIFY(!window->menuBar()->isVisible());
        const QRect screen = window->screen()->geometry();
        // The view's corner in screen coordinates together with its size must equal the whole
        // screen, so no strip of the window is left at any edge. Waited for, because the layout
        // can lag behind the window.
        QTRY_COMPARE(QRect(view->mapToGlobal(QPoint(0, 0)), view->size()), screen);
        auto *note = window->findChild<QLabel *>(QStringLiteral("FullScreenNote"));
        QVERIFY(note && note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("Press Esc to exit full screen"));

        if (way_out == QLatin1String("Escape"))
            press(window.get(), Qt::Key_Escape);
        else if (way_out == QLatin1String("F11"))
            press(window.get(), Qt::Key_F11);
        else if (way_out == QLatin1String("switch"))
            press(window.get(), Qt::Key_Tab, Qt::ControlModifier);
        else if (way_out == QLatin1String("close"))
            press(window.get(), Qt::Key_W, Qt::ControlModifier);
        else
            testsupport::run_javascript(view->page(), QStringLiteral("document.exitFullscreen()"));

        QTRY_VERIFY(!window->isFullScreen());
        QCOMPARE(window->windowState(), state_before);
        QTRY_VERIFY(chrome_shown(window.get()));
        // A maximised window is checked by its state above; its size is the window system's
        // choice.
        if (!maximised)
            QTRY_COMPARE(window->geometry(), geometry_before);
        // After "close" the page is gone, and after "switch" another page is current; neither
        // title can say "left" here.
        if (way_out != QLatin1String("close") && way_out != QLatin1String("switch"))
            QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("left"), web_timeout);
        // A page in the background hears of it once it is shown again, and
        // stays out of full screen.
        if (way_out == QLatin1String("switch")) {
            press(window.get(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
            QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("left"), web_timeout);
            QVERIFY(!window->isFullScreen());
        }
    }

    // F11 keeps its own meaning: a window the user put in full screen stays
    // so when the page leaves its own.
    void a_window_already_full_screen_stays_so()
    {
        OpenWindow window;
        press(window.get(), Qt::Key_F11);
        QTRY_VERIFY(window->isFullScreen());
        go_full_screen(window.get());
        press(window.get(), Qt::Key_Escape);
        // Waits until the page has left before looking at the window. Checked sooner, the window
        // would still be full screen whatever Escape did to it.
        QTRY_COMPARE_WITH_TIMEOUT(page_title(window.get()), QStringLiteral("left"), web_timeout);
        QVERIFY(window->isFullScreen());
        // The window's own full screen keeps the bars; the page's hides them. They are back
        // although the window still fills the screen.
        QTRY_VERIFY(chrome_shown(window.get()));
        press(window.get(), Qt::Key_F11);
        QTRY_VERIFY(!window->isFullScreen());
    }
};

TARNEL_TEST_MAIN(PageFullScreenTest)
#include "tst_page_full_screen.moc"
