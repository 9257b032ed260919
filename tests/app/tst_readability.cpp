// What a person sees: icons on a bare desktop, readable text in every theme,
// a recognisable private window, a status bar that does not jitter. Colours
// are read from the pixels the widgets actually draw.
#include "app/contrast.h"
#include "app/tarnel_browser.h"
#include "downloads/download_manager.h"
#include "preferences/preferences_dialog.h"
#include "settings/settings_stores.h"
#include "stores/history_window.h"
#include "support/modal_driver.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidgetAction>

using testsupport::OpenWindow;

namespace {

// Counts exact colours and returns the most frequent one. This finds the background because a flat
// fill covers more pixels than the thin, smoothed strokes of text. An empty area yields black.
QColor dominant_colour(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    // QRect's bottom and right are the last row and column inside the area, so the loops include
    // them.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            best = it.key();
            most = it.value();
        }
    }
    return QColor(best);
}

// The contrast of the drawn pixel that stands out most from `background`:
// the core of a glyph or of a line.
double strongest_contrast(const QImage &image, const QRect &area, const QColor &background)
{
    // 1 is the lowest possible ratio, that of a colour with itself. An empty area therefore
    // returns 1 and fails every threshold instead of passing unnoticed.
    double strongest = 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            strongest = qMax(strongest, contrast_ratio(QColor(image.pixel(x, y)), background));
    }
    return strongest;
}

// Text drawn in `area` of the widget against the area's own background.
double text_contrast(QWidget *widget, const QRect &area)
{
    const QImage image = widget->grab().toImage();
    // Clipping keeps the pixel reads inside the image. An area wholly outside becomes empty and
    // measures as 1.
    const QRect inside = area.intersected(image.rect());
    return strongest_contrast(image, inside, dominant_colour(image, inside));
}

// Asks for at least one pixel more than half opaque. A null pixmap has no pixels, so a missing
// icon gives false.
bool has_opaque_pixels(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 128)
                return true;
        }
    }
    return false;
}

// Must be called before the window is built, so that the window starts in that theme.
void store_theme(const QString &name)
{
    stores::open(stores::themes)->setValue(keys::current_theme, name);
}

}  // namespace

// Measures drawn pixels instead of comparing style sheets, so the checks hold whatever part of the
// styling sets a colour. Every test that opens a window uses the home page stored once at the
// start, titled "Home".
class ReadabilityTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

private slots:
    void initTestCase()
    {
        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
    }

    void cleanup()
    {
        // Without this, a theme set by one row would carry over into the next test.
        stores::open(stores::themes)->remove(keys::current_theme);
    }

    void contrast_follows_the_formula_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        // The ratio is (lighter + 0.05) / (darker + 0.05) on relative luminance: 1.05 / 0.05 = 21
        // for white and black.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("the same colour") << QColor("#4a90e2") << QColor("#4a90e2") << 1.0;
        // This grey has a luminance of about 0.181, so the ratio is 1.05 / 0.231, about 4.54, just
        // above the 4.5 that WCAG asks of normal text.
        QTest::newRow("the lightest grey for text on white") << QColor("#767676") << QColor(Qt::white) << 4.54;
    }

    void contrast_follows_the_formula()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY(qAbs(contrast_ratio(a, b) - ratio) < 0.01);
        // The order of the two colours must not matter.
        QVERIFY(qAbs(contrast_ratio(b, a) - ratio) < 0.01);
    }

    void every_icon_shows_without_a_desktop_theme()
    {
        // A precondition of the test: with a desktop named here, icons could come from its theme
        // and hide a missing one of our own.
        QVERIFY(qEnvironmentVariableIsEmpty("XDG_CURRENT_DESKTOP"));
        OpenWindow window;
        auto *toolbar = window->findChild<QToolBar *>(QStringLiteral("NavigationToolbar"));
        for (QAction *action : toolbar->actions()) {
            // Separators draw no icon, and widget actions show a widget in its place.
            if (action->isSeparator() || qobject_cast<QWidgetAction *>(action))
                continue;
            QVERIFY2(has_opaque_pixels(action->icon().pixmap(24, 24)), qPrintable(action->text()));
        }
        QVERIFY(has_opaque_pixels(window->security_indicator->pixmap(Qt::ReturnByValue)));
        QVERIFY(has_opaque_pixels(window->download_indicator->pixmap(Qt::ReturnByValue)));
        auto *close_button =
            qobject_cast<QAbstractButton *>(window->tab_widget->tabBar()->tabButton(0, QTabBar::RightSide));
        QVERIFY(close_button);
        QVERIFY(has_opaque_pixels(close_button->icon().pixmap(16, 16)));
        // It still closes its tab.
        window->add_new_tab();
        auto *second = qobject_cast<QAbstractButton *>(window->tab_widget->tabBar()->tabButton(1, QTabBar::RightSide));
        // A real click on the second tab's button takes the count from two back to one, which
        // proves that the button is still connected.
        QTest::mouseClick(second, Qt::LeftButton);
        QTRY_COMPARE(window->tab_widget->count(), 1);
    }

    void text_is_readable_in_every_theme_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("dark") << "dark";
        QTest::newRow("light") << "light";
        QTest::newRow("blue") << "blue";
    }

    void text_is_readable_in_every_theme()
    {
        QFETCH(QString, theme);
        store_theme(theme);
        OpenWindow window;
        window->add_new_tab();

        QTabBar *tab_bar = window->tab_widget->tabBar();
        // Both titles are awaited before measuring, because a changing title alters the tab widths
        // and the rectangles read below.
        QTRY_COMPARE_WITH_TIMEOUT(tab_bar->tabText(1), QStringLiteral("Home"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(tab_bar->tabText(0), QStringLiteral("Home"), 30000);
        for (int i = 0; i < tab_bar->count(); ++i) {
            // The text only: left of the close button.
            QRect text_area = tab_bar->tabRect(i);
            // With a button starting at x = 100, the text area ends at 99. Otherwise the cross of
            // the button could supply the contrast that the text lacks.
            text_area.setRight(tab_bar->tabButton(i, QTabBar::RightSide)->geometry().left() - 1);
            const double contrast = text_contrast(window->tab_widget->tabBar(), text_area);
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("tab %1: %2").arg(i).arg(contrast)));
        }

        DownloadManager *list = window->download_manager;
        // Two rows stay running and one is finished, so both states are measured, and neighbouring
        // rows are covered too.
        const auto first = list->add_download(QStringLiteral("/tmp/running-one.bin"), QStringLiteral("http://x/1"));
        const auto second = list->add_download(QStringLiteral("/tmp/running-two.bin"), QStringLiteral("http://x/2"));
        const auto done = list->add_download(QStringLiteral("/tmp/finished.bin"), QStringLiteral("http://x/3"));
        list->finish_download(done, true);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        QTreeWidget *tree = list->downloads_list;
        for (const auto &entry : {first, second, done}) {
            // visualItemRect counts from the viewport's corner, so the viewport is grabbed and not
            // the whole tree with its header.
            const double contrast = text_contrast(tree->viewport(), tree->visualItemRect(entry->row));
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("download row %1: %2")
                                                     .arg(entry->row->text(0))
                                                     .arg(contrast)));
        }
        list->close();

        // Collects the findings for checking after the dialog has closed. A failing QVERIFY in the
        // callback would return before the Cancel click, and the dialog would stay open and block
        // the test.
        struct Seen
        {
            QStringList problems;
            int check_boxes = 0;
        } seen;
        testsupport::when_modal_shows("PreferencesDialog", [&seen](QWidget *dialog) {
            for (QCheckBox *box : dialog->findChildren<QCheckBox *>()) {
                // Boxes that are not showing, such as those on another page, are passed over. The
                // count checked afterwards makes sure that some were measured.
                if (!box->isVisible())
                    continue;
                ++seen.check_boxes;
                const QImage image = box->grab().toImage();
                const QColor background = dominant_colour(image, image.rect());
                QStyleOptionButton option;
                option.initFrom(box);
                // The style tells where it draws the square and the text, in the box's own
                // coordinates, which match the grabbed image.
                const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
                const QRect label = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
                // Compared with the background of the whole box: within its own small rectangle
                // the indicator's fill could be the most frequent colour and be taken for the
                // background.
                if (strongest_contrast(image, indicator.intersected(image.rect()), background) < 4.5)
                    seen.problems << QStringLiteral("indicator of ") + box->text();
                if (strongest_contrast(image, label.intersected(image.rect()), background) < 4.5)
                    seen.problems << QStringLiteral("label of ") + box->text();
            }
            static_cast<PreferencesDialog *>(dialog)->cancel_button->click();
        });
        window->show_settings();
        QVERIFY(seen.check_boxes > 0);
        QVERIFY2(seen.problems.isEmpty(), qPrintable(seen.problems.join(", ")));

        QPalette placeholder_palette;
        testsupport::when_modal_shows("HistoryWindow", [&placeholder_palette](QWidget *dialog) {
            auto *history = static_cast<HistoryWindow *>(dialog);
            // Delivers pending events first, so that the palette is read after any styling still
            // queued for the new dialog.
            QCoreApplication::sendPostedEvents();
            placeholder_palette = history->search_field->palette();
            history->accept();
        });
        window->show_history();
        const QColor placeholder = placeholder_palette.color(QPalette::PlaceholderText);
        // The two limits pull against each other: the placeholder must differ from typed text, yet
        // keep a contrast of 4.5 with the field.
        QVERIFY2(placeholder != placeholder_palette.color(QPalette::Text), "a placeholder looks like a value");
        QVERIFY(contrast_ratio(placeholder, placeholder_palette.color(QPalette::Base)) >= 4.5);
    }

    void a_private_window_is_marked()
    {
        OpenWindow ordinary;
        // The ordinary window is checked as well, since a badge on every window would mark
        // nothing.
        QVERIFY(!ordinary->findChild<QLabel *>(QStringLiteral("PrivateBadge")));
        OpenWindow private_window(true);
        auto *badge = private_window->findChild<QLabel *>(QStringLiteral("PrivateBadge"));
        QVERIFY(badge);
        QVERIFY(badge->isVisible());
        QCOMPARE(badge->text(), QStringLiteral("Private"));
        QVERIFY(text_contrast(badge, badge->rect()) >= 4.5);
    }

    void the_usage_labels_keep_their_width()
    {
        OpenWindow window;
        QList<int> cpu_widths;
        QList<int> memory_widths;
        // The readings differ greatly in length, from one digit to a long fraction. A label sized
        // to its text would change width and push its neighbours about.
        for (const double reading : {0.0, 5.0, 12.345678901234567, 100.0, 0.3333333333333333, 7.5}) {
            window->update_cpu_usage(reading);
            window->update_memory_usage(reading);
            // Layout changes are posted as events, so they are handled before the widths are read;
            // otherwise the old width would be recorded.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            cpu_widths << window->cpu_label->width();
            memory_widths << window->memory_label->width();
        }
        QCOMPARE(window->cpu_label->text(), QStringLiteral("CPU: 7.5%"));
        // A set keeps each width once, so a size of 1 means that all six readings gave the same
        // width.
        QCOMPARE(QSet<int>(cpu_widths.begin(), cpu_widths.end()).size(), 1);
        QCOMPARE(QSet<int>(memory_widths.begin(), memory_widths.end()).size(), 1);
    }
};

TARNEL_TEST_MAIN(ReadabilityTest)
#include "tst_readability.moc"
