// A zoom level set on a site holds for its pages in every tab and window,
// is shown in the status bar, and goes with Reset Zoom. Private windows use
// the levels but never keep one.
#include "app/tarnel_browser.h"
#include "browsing/advanced_web_view.h"
#include "browsing/site_zoom.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QStatusBar>
#include <QWebEngineView>

using testsupport::OpenWindow;
using testsupport::press;

namespace {

constexpr int web_timeout = 30000;

// Zoom levels are reached in steps of a tenth, which binary floating point cannot hold exactly, so
// they are compared with a small tolerance.
bool about(double value, double expected)
{
    return qAbs(value - expected) < 1e-6;
}

QLabel *zoom_indicator(TarnelBrowser *window)
{
    return window->findChild<QLabel *>(QStringLiteral("ZoomIndicator"));
}

}  // namespace

class SiteZoomTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

    // The same page under the loopback address or the name localhost: two sites.
    QUrl on(const QString &host, const QString &title) const
    {
        QUrl address = server.titled(title);
        address.setHost(host);
        return address;
    }

    // Waits for the load, so that the zoom is looked at once the tab is on its site. A failed load
    // is just logged here, and the view is returned all the same.
    QWebEngineView *open(TarnelBrowser *window, const QUrl &address)
    {
        auto *view = window->add_new_tab(address);
        if (!testsupport::LoadWatcher(view).wait_ok())
            qWarning() << "no load of" << address;
        return view;
    }

private slots:
    void initTestCase()
    {
        testsupport::store_home_page(on(QStringLiteral("localhost"), QStringLiteral("Home")));
    }

    void a_site_keeps_its_zoom_until_reset()
    {
        OpenWindow window;
        QWebEngineView *first = open(window.get(), on(QStringLiteral("127.0.0.1"), QStringLiteral("One")));
        // Both key combinations enlarge by a tenth: 1.0 becomes 1.1, then 1.2.
        press(window.get(), Qt::Key_Plus, Qt::ControlModifier);
        press(window.get(), Qt::Key_Equal, Qt::ControlModifier);
        QVERIFY(about(first->zoomFactor(), 1.2));
        QVERIFY(zoom_indicator(window.get())->isVisible());
        QCOMPARE(zoom_indicator(window.get())->text(), QStringLiteral("120 %"));
        // A missing entry becomes 0, which fails the comparison instead of reading an empty
        // optional.
        QVERIFY(about(stored_site_zoom(QStringLiteral("127.0.0.1")).value_or(0), 1.2));

        QWebEngineView *second = open(window.get(), on(QStringLiteral("127.0.0.1"), QStringLiteral("Two")));
        QTRY_VERIFY(about(second->zoomFactor(), 1.2));
        QWebEngineView *other_site = open(window.get(), on(QStringLiteral("localhost"), QStringLiteral("Three")));
        QVERIFY(about(other_site->zoomFactor(), 1.0));
        QVERIFY(!zoom_indicator(window.get())->isVisible());

        // Another window, as after a restart, reads the same store.
        OpenWindow later;
        QWebEngineView *again = open(later.get(), on(QStringLiteral("127.0.0.1"), QStringLiteral("Four")));
        QTRY_VERIFY(about(again->zoomFactor(), 1.2));
        press(later.get(), Qt::Key_0, Qt::ControlModifier);
        QVERIFY(about(again->zoomFactor(), 1.0));
        // Reset takes the entry out of the store; it does not leave a 1.0 behind.
        QVERIFY(!stored_site_zoom(QStringLiteral("127.0.0.1")));
        QVERIFY(!zoom_indicator(later.get())->isVisible());
    }

    void a_change_reaches_every_open_tab_of_the_site_at_once()
    {
        OpenWindow window;
        QWebEngineView *here = open(window.get(), on(QStringLiteral("127.0.0.1"), QStringLiteral("Here")));
        QWebEngineView *other_site = open(window.get(), on(QStringLiteral("localhost"), QStringLiteral("Other")));
        OpenWindow second;
        QWebEngineView *there = open(second.get(), on(QStringLiteral("127.0.0.1"), QStringLiteral("There")));
        // The tab opened last is in front, so `here` has to be brought forward before the keys can
        // act on it.
        QTest::mouseClick(window->tab_widget->tabBar(), Qt::LeftButton, {},
                          window->tab_widget->tabBar()->tabRect(window->tab_widget->indexOf(here)).center());
        QCOMPARE(window->current_web_view(), here);

        QSignalSpy messages(window->status_bar, &QStatusBar::messageChanged);
        for (int step = 0; step < 3; ++step)
            press(window.get(), Qt::Key_Plus, Qt::ControlModifier);
        // Three steps lead from 1.0 to 1.3. The check does not wait: the other window must have
        // the new level as soon as the keys have been handled.
        QVERIFY(about(there->zoomFactor(), 1.3));
        QCOMPARE(zoom_indicator(second.get())->text(), QStringLiteral("130 %"));
        QVERIFY(about(other_site->zoomFactor(), 1.0));
        // The steps to 110 % and 120 % have texts of their own, so this counts the messages for
        // the last step. There must be one, even though the step changes two open tabs.
        int shown = 0;
        for (const QList<QVariant> &message : messages)
            shown += message.at(0).toString() == QLatin1String("Zoom: 130 %") ? 1 : 0;
        QCOMPARE(shown, 1);

        // Made before the key is pressed, so that the end of the reload cannot be missed.
        testsupport::LoadWatcher reloaded(there);
        press(second.get(), Qt::Key_F5);
        QVERIFY(reloaded.wait_ok());
        QVERIFY(about(there->zoomFactor(), 1.3));

        // Reset in the second window, looked for in the first: the change travels in this
        // direction as well.
        press(second.get(), Qt::Key_0, Qt::ControlModifier);
        QVERIFY(about(here->zoomFactor(), 1.0));
        QVERIFY(!zoom_indicator(window.get())->isVisible());
    }

    void a_private_window_uses_but_never_keeps()
    {
        // Put straight into the store, as a level an ordinary window has left there.
        store_site_zoom(QStringLiteral("127.0.0.1"), 1.5);
        OpenWindow window(true);
        QWebEngineView *view = open(window.get(), on(QStringLiteral("127.0.0.1"), QStringLiteral("Private")));
        QTRY_VERIFY(about(view->zoomFactor(), 1.5));
        press(window.get(), Qt::Key_Minus, Qt::ControlModifier);
        // One step down from the stored 1.5. The view changes while the store, checked next, still
        // holds 1.5.
        QVERIFY(about(view->zoomFactor(), 1.4));
        QVERIFY(about(stored_site_zoom(QStringLiteral("127.0.0.1")).value_or(0), 1.5));
        QVERIFY(!stored_site_zoom(QStringLiteral("localhost")));
        store_site_zoom(QStringLiteral("127.0.0.1"), 1.0);
    }
};

TARNEL_TEST_MAIN(SiteZoomTest)
#include "tst_site_zoom.moc"
