// The Preferences dialog on a netbook's screen. CTest runs this program on a
// virtual screen of 1024 by 600 pixels of its own.
#include "app/tarnel_browser.h"
#include "preferences/preferences_dialog.h"
#include "support/modal_driver.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"

#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>

using testsupport::OpenWindow;

class SmallScreenTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

private slots:
    void initTestCase()
    {
        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1024, 600));
    }

    // The window manager's title bar goes above the dialog: room is left for
    // it, and the pages scroll to make the room.
    void preferences_fit_with_their_title_bar_and_scroll()
    {
        OpenWindow window;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QRect dialog_rect;
        QRect save_rect;
        int title_bar = 0;
        int scroll_range = 0;
        testsupport::when_modal_shows("PreferencesDialog", [&](QWidget *dialog) {
            auto *preferences = static_cast<PreferencesDialog *>(dialog);
            dialog_rect = preferences->geometry();
            title_bar = preferences->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, preferences);
            save_rect = QRect(preferences->save_button->mapToGlobal(QPoint(0, 0)), preferences->save_button->size());
            auto *tabs = preferences->findChild<QTabWidget *>();
            for (int index = 0; index < tabs->count(); ++index) {
                tabs->setCurrentIndex(index);
                QCoreApplication::processEvents();
                auto *area = qobject_cast<QScrollArea *>(tabs->widget(index));
                QVERIFY(area);
                scroll_range = std::max(scroll_range, area->verticalScrollBar()->maximum());
            }
            preferences->cancel_button->click();
        });
        window->show_settings();
        QVERIFY(!dialog_rect.isEmpty());
        QVERIFY(screen.contains(dialog_rect.adjusted(0, -title_bar, 0, 0)));
        QVERIFY(screen.contains(save_rect));
        QVERIFY(save_rect.isValid());
        QVERIFY(scroll_range > 0);  // the General page is taller than the room left
        QVERIFY(qAbs(dialog_rect.center().x() - screen.center().x()) <= 1);
    }
};

TARNEL_TEST_MAIN(SmallScreenTest)
#include "tst_small_screen.moc"
