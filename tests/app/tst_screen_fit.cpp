// Windows and dialogs on a small screen. CTest runs this program on a
// virtual screen of 1366 by 768 pixels of its own.
#include "app/command_line.h"
#include "app/screen_fit.h"
#include "app/start_request.h"
#include "app/tarnel_browser.h"
#include "preferences/preferences_dialog.h"
#include "support/modal_driver.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"

#include <QPushButton>
#include <QScreen>
#include <QStatusBar>

// Qt Test carries column values in QVariant, so a type used with addColumn and QFETCH must be
// known to the meta-type system; the "frame" column below is a QMargins.
Q_DECLARE_METATYPE(QMargins)

using testsupport::OpenWindow;

namespace {

// Works in screen coordinates, because geometry() of a child such as the status bar or a button is
// relative to its parent and can't be compared with the screen.
QRect global_rect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

}  // namespace

class ScreenFitTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;
    // The available area, which leaves out space reserved by panels; the windows must stay inside
    // this and not just inside the full screen.
    QRect screen;

private slots:
    void initTestCase()
    {
        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
        screen = QGuiApplication::primaryScreen()->availableGeometry();
        // A failure in initTestCase keeps the other tests from running, so a wrong screen size
        // shows up here and not as a row of puzzling misfits.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1366, 768));
    }

    void geometries_fit_data()
    {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("fitted");
        const QRect available(0, 0, 1366, 768);
        const QMargins none;
        const QMargins title_bar(0, 30, 0, 0);
        QTest::newRow("fits: kept") << QRect(100, 100, 800, 600) << none << QRect(100, 100, 800, 600);
        // The bottom edge would be at 100 + 700 = 800, 32 past the screen, so the top moves from
        // 100 to 68 and the size stays.
        QTest::newRow("runs off the bottom: moved up") << QRect(100, 100, 1200, 700) << none << QRect(100, 68, 1200, 700);
        // Height is cut to 768, which leaves 0 as the only possible top. The width is untouched,
        // since 100 + 1200 = 1300 still fits in 1366.
        QTest::newRow("taller than the screen: shrunk") << QRect(100, 100, 1200, 800) << none << QRect(100, 0, 1200, 768);
        QTest::newRow("left of the screen: moved in") << QRect(-50, 10, 400, 300) << none << QRect(0, 10, 400, 300);
        QTest::newRow("wider and taller: the screen") << QRect(0, 0, 3000, 2000) << none << available;
        QTest::newRow("framed, fits: kept") << QRect(100, 100, 800, 600) << title_bar << QRect(100, 100, 800, 600);
        // The rectangles are the window without its frame. With its top at 0 the 30 pixel title
        // bar would start at -30, so the window moves down to 30; the left margin of 4 already
        // fits at x = 100.
        QTest::newRow("title bar above the screen: moved down")
            << QRect(100, 0, 800, 600) << QMargins(4, 30, 4, 4) << QRect(100, 30, 800, 600);
        // Moving isn't enough here: the top goes to 30 for the title bar and the height shrinks to
        // 768 - 30 = 738, so that the window ends exactly at the bottom edge.
        QTest::newRow("framed, taller than the screen: the title bar stays on it")
            << QRect(100, 100, 1200, 800) << title_bar << QRect(100, 30, 1200, 738);
    }

    void geometries_fit()
    {
        QFETCH(QRect, wanted);
        QFETCH(QMargins, frame);
        QFETCH(QRect, fitted);
        QCOMPARE(fit_with_frame(wanted, frame, QRect(0, 0, 1366, 768)), fitted);
    }

    void a_window_opened_from_another_is_offset_and_inside()
    {
        const QRect available(0, 0, 1366, 768);
        // The origin fills the whole height, so a window of the same size can't simply be shifted
        // down. Only the two promises are checked, a different corner and a place inside the
        // screen, and no exact position.
        const QRect origin(100, 0, 1200, 768);
        const QRect next = cascaded_from(origin, available);
        QVERIFY(available.contains(next));
        QVERIFY(next.topLeft() != origin.topLeft());

        // Past the windows already there.
        const QRect small(100, 100, 800, 500);
        // Windows already stand at 100, 132 and 164, each 32 further along both axes, so the first
        // free step is 196. At that corner 800 by 500 still ends at 996 and 696, inside the
        // screen.
        const QRect past = cascaded_from(small, available, {small, small.translated(32, 32), small.translated(64, 64)});
        QCOMPARE(past.topLeft(), QPoint(196, 196));
        QVERIFY(available.contains(past));
    }

    void the_first_window_fits_with_its_status_bar()
    {
        OpenWindow window;
        QVERIFY(screen.contains(window->frameGeometry()));
        // isVisible() is also true for a widget that lies beyond the screen edge, so the position
        // is checked as well as the visibility.
        QVERIFY(screen.contains(global_rect(window->status_bar)));
        QVERIFY(window->status_bar->isVisible());
    }

    void preferences_open_over_the_window_with_save_reachable()
    {
        OpenWindow window;
        QRect dialog_rect;
        QRect save_rect;
        // The handler has to be in place before show_settings() opens the dialog. It copies the
        // rectangles out while the dialog is up and then cancels it, so the checks can run after
        // the call returns.
        testsupport::when_modal_shows("PreferencesDialog", [&](QWidget *dialog) {
            auto *preferences = static_cast<PreferencesDialog *>(dialog);
            dialog_rect = preferences->frameGeometry();
            save_rect = global_rect(preferences->save_button);
            preferences->cancel_button->click();
        });
        window->show_settings();
        // Still empty if the handler never ran, which would otherwise look like a dialog in the
        // wrong place.
        QVERIFY(!dialog_rect.isEmpty());
        QVERIFY(screen.contains(dialog_rect));
        QVERIFY(screen.contains(save_rect));
        QVERIFY(window->geometry().contains(dialog_rect.center()));
    }

    void new_windows_do_not_cover_their_origin_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("New Window") << int(Qt::ControlModifier);
        QTest::newRow("New Private Window") << int(Qt::ControlModifier | Qt::ShiftModifier);
    }

    void new_windows_do_not_cover_their_origin()
    {
        QFETCH(int, modifiers);
        OpenWindow window;
        // The row's modifiers also pick the letter: Ctrl+N for a normal window, Ctrl+Shift+P for a
        // private one.
        const int key = modifiers & Qt::ShiftModifier ? Qt::Key_P : Qt::Key_N;
        TarnelBrowser *opened = testsupport::window_opened_by(
            [&] { testsupport::press(window.get(), key, Qt::KeyboardModifiers(modifiers)); });
        QVERIFY(opened);
        // The position and frame are read only after the window system has shown the window;
        // before that the frame may not be known yet.
        QVERIFY(QTest::qWaitForWindowExposed(opened));
        QVERIFY(opened->geometry().topLeft() != window->geometry().topLeft());
        QVERIFY(screen.contains(opened->frameGeometry()));
        // A second one from the same window hides neither.
        TarnelBrowser *another = testsupport::window_opened_by(
            [&] { testsupport::press(window.get(), key, Qt::KeyboardModifiers(modifiers)); });
        QVERIFY(another);
        QVERIFY(QTest::qWaitForWindowExposed(another));
        QVERIFY(another->geometry().topLeft() != window->geometry().topLeft());
        // Staying clear of the origin isn't enough: a fixed offset from it would put the second
        // window exactly over the first one opened.
        QVERIFY(another->geometry().topLeft() != opened->geometry().topLeft());
        QVERIFY(screen.contains(another->frameGeometry()));
        another->close();
        opened->close();
    }

    void a_second_start_opens_its_window_apart()
    {
        OpenWindow window;
        StartRequest request;
        request.private_window = true;
        // Only the request is passed, with no window to start from, so the placement must find the
        // window already open by itself.
        TarnelBrowser *opened = testsupport::window_opened_by([&] { open_in_running_browser(request); });
        QVERIFY(opened);
        QVERIFY(QTest::qWaitForWindowExposed(opened));
        QVERIFY(opened->geometry().topLeft() != window->geometry().topLeft());
        QVERIFY(screen.contains(opened->frameGeometry()));
        opened->close();
    }
};

TARNEL_TEST_MAIN(ScreenFitTest)
#include "tst_screen_fit.moc"
