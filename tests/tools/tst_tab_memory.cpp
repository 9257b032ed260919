/*
 * Drives the Tab Memory window as a user would, by menu entry and mouse, and checks its rows
 * against what the web views themselves report. Each test opens browser windows, loads titled
 * pages from one shared server, opens the memory window and then finds rows by title. Page loads,
 * readings and discards finish in their own time, so most checks after them wait instead of
 * comparing at once.
 */
#include "app/tarnel_browser.h"
#include "browsing/advanced_web_view.h"
#include "tools/tab_memory_window.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace testsupport;

namespace {

constexpr int web_timeout = 30000;

// The values serve as column indexes, title 0 to state 5, so they must keep the order of the
// columns in the list.
enum Column { title_column, site_column, process_column, memory_column, cpu_column, state_column };

// The menu entry hands back no pointer, so the window is searched for among the top-level widgets.
// Hidden ones are passed over; null means none is showing.
TabMemoryWindow *shown_tab_memory()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<TabMemoryWindow *>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

QTreeWidgetItem *row_titled(QTreeWidget *list, const QString &title)
{
    const auto found = list->findItems(title, Qt::MatchExactly, title_column);
    // Null covers a title found twice as well as one not found, so a row is never picked by
    // chance. Titles looked up here must be unique.
    return found.size() == 1 ? found.first() : nullptr;
}

void click_row(QTreeWidget *list, QTreeWidgetItem *item)
{
    // The click goes to the viewport because visualItemRect gives viewport coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

QPushButton *button(QWidget *window, const QString &text)
{
    for (auto *candidate : window->findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

}  // namespace

class TabMemoryTest : public QObject
{
    Q_OBJECT

    TestServer server;

    QUrl on_site(const QString &host, const QString &title) const
    {
        QUrl address = server.titled(title);
        // Only the host changes; port and path still lead to the test server, while the site
        // column gets distinct names to show.
        address.setHost(host);
        return address;
    }

    QWebEngineView *open(TarnelBrowser *window, const QString &host, const QString &title)
    {
        QWebEngineView *view = window->add_new_tab(on_site(host, title));
        // QVERIFY cannot be used in a function that returns a value, so a timeout only warns and
        // the view is returned all the same.
        if (!QTest::qWaitFor([view, title] { return view->title() == title; }, web_timeout))
            qWarning() << "the page did not load:" << title;
        return view;
    }

private slots:
    // Runs once before the tests. The home page must be stored before a window opens, since the
    // expected tab counts include one home tab per window.
    void initTestCase() { store_home_page(server.titled(QStringLiteral("Home"))); }

    void lists_every_tab_of_every_window_with_its_renderer()
    {
        OpenWindow first;
        QWebEngineView *one = open(first.get(), QStringLiteral("one.tarnel.test"), QStringLiteral("One"));
        OpenWindow second;
        QWebEngineView *two = open(second.get(), QStringLiteral("two.tarnel.test"), QStringLiteral("Two"));

        QVERIFY(trigger_menu_entry(first.get(), QStringLiteral("Tools"), QStringLiteral("Tab Memory…")));
        // QPointer turns null when the window is deleted, which the last check of this test relies
        // on.
        QPointer<TabMemoryWindow> memory = shown_tab_memory();
        QVERIFY(memory);
        auto *list = memory->findChild<QTreeWidget *>();
        QTRY_COMPARE(list->topLevelItemCount(), 4);  // two home pages, One and Two
        for (QWebEngineView *view : {one, two}) {
            QTreeWidgetItem *row = row_titled(list, view->title());
            QVERIFY(row);
            QCOMPARE(row->text(site_column), view->url().host());
            const qint64 pid = view->page()->renderProcessPid();
            QVERIFY(pid > 0);
            // Only the start is compared, because a note about sharing may follow the process
            // number.
            QVERIFY2(row->text(process_column).startsWith(QString::number(pid)), qPrintable(row->text(process_column)));
            // Takes the number before the space: "81.5 MB" gives 81.5, while a dash gives 0 and
            // fails the next check.
            const double figure = row->text(memory_column).section(QLatin1Char(' '), 0, 0).toDouble();
            QVERIFY2(figure > 0, qPrintable(row->text(memory_column)));
            QCOMPARE(row->text(state_column), QStringLiteral("Active"));
        }
        // The processor figure comes with the second reading, two seconds on.
        QTRY_VERIFY_WITH_TIMEOUT(row_titled(list, QStringLiteral("One"))->text(cpu_column).endsWith(QLatin1String(" %")),
                                 10000);

        // Closed, it is gone, and with it its timer.
        memory->close();
        QTRY_VERIFY(!memory);
    }

    void puts_chosen_tabs_to_sleep_and_closes_them()
    {
        OpenWindow window;
        // Opened first, so that Two becomes the current tab and One is left in the background.
        QWebEngineView *background = open(window.get(), QStringLiteral("one.tarnel.test"), QStringLiteral("One"));
        QWebEngineView *front = open(window.get(), QStringLiteral("two.tarnel.test"), QStringLiteral("Two"));
        QCOMPARE(window->current_web_view(), front);

        QVERIFY(trigger_menu_entry(window.get(), QStringLiteral("Tools"), QStringLiteral("Tab Memory…")));
        TabMemoryWindow *memory = shown_tab_memory();
        QVERIFY(memory);
        auto *list = memory->findChild<QTreeWidget *>();
        QTRY_VERIFY(row_titled(list, QStringLiteral("One")));
        QPushButton *sleep = button(memory, QStringLiteral("Put to Sleep"));
        QPushButton *close = button(memory, QStringLiteral("Close"));
        QVERIFY(sleep && close);
        QVERIFY(!sleep->isEnabled());  // nothing chosen yet

        click_row(list, row_titled(list, QStringLiteral("One")));
        // Control adds Two to the selection; a plain click would replace One.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualItemRect(row_titled(list, QStringLiteral("Two"))).center());
        QCOMPARE(list->selectedItems().size(), 2);
        QTest::mouseClick(sleep, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(background->page()->lifecycleState(), QWebEnginePage::LifecycleState::Discarded,
                                  web_timeout);
        // Takes the first label found, so another label placed ahead of the status line would
        // break this check.
        auto *status = memory->findChild<QLabel *>();
        QTRY_COMPARE(status->text(), QStringLiteral("1 tab put to sleep. “Two” stays awake: it is the tab in view."));
        QCOMPARE(front->page()->lifecycleState(), QWebEnginePage::LifecycleState::Active);
        QTreeWidgetItem *asleep = row_titled(list, QStringLiteral("One"));
        QCOMPARE(asleep->text(state_column), QStringLiteral("Asleep"));
        // A discarded page has no renderer, hence no process number to show.
        QCOMPARE(asleep->text(process_column), QStringLiteral("—"));
        // The choice outlives the refresh.
        QCOMPARE(list->selectedItems().size(), 2);

        // The plain click drops Two from the selection, so Close acts on One alone.
        click_row(list, row_titled(list, QStringLiteral("One")));
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(window->tab_widget->count(), 2);
        QVERIFY(window->tab_views().indexOf(background) < 0);
        // Compared without waiting: the list must already be up to date when the click returns.
        // Home and Two remain.
        QCOMPARE(list->topLevelItemCount(), 2);
        QVERIFY(!row_titled(list, QStringLiteral("One")));
        memory->close();
    }
};

TARNEL_TEST_MAIN(TabMemoryTest)
#include "tst_tab_memory.moc"
