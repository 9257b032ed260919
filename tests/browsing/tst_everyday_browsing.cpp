// The browser used as a person uses it: typing into the address bar, keys,
// Back and Forward, downloads from links, reading mode.
#include "app/tarnel_browser.h"
#include "browsing/advanced_web_view.h"
#include "settings/data_locations.h"
#include "settings/settings_stores.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"
#include "tools/reading_mode_web_view.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QWebEngineHistory>
#include <QWebEngineView>

using testsupport::OpenWindow;
using testsupport::click_toolbar_action;
using testsupport::press;

namespace {

// In milliseconds. The polling macros return as soon as their condition holds, so the full time is
// spent only by a test about to fail.
constexpr int web_timeout = 30000;

// What a person does to go somewhere: Ctrl+L, type, Return.
void type_address(TarnelBrowser *window, const QString &text)
{
    // Ctrl+L fires only in the active window, and the address bar can hold the focus only there,
    // so the window is made active first.
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
    // The keys go straight to the bar, whatever has the focus. They replace the old address only
    // because Ctrl+L left it selected; otherwise the new text would be inserted into it.
    QTest::keyClicks(window->url_bar, text);
    QTest::keyClick(window->url_bar, Qt::Key_Return);
}

// An empty bar is refused separately: its text and its selected text would both be empty, so the
// comparison would hold with nothing selected.
bool url_bar_text_is_all_selected(const QLineEdit *bar)
{
    return bar->hasFocus() && !bar->text().isEmpty() && bar->selectedText() == bar->text();
}

}  // namespace

// The one server lives as long as the test object, so its pages and request counts carry over from
// test to test, while each OpenWindow belongs to a single test. Qt Test calls a slot ending in
// _data first, to fill the rows for its namesake.
class EverydayBrowsingTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

    QString home_title() const { return QStringLiteral("Home - Tarnel Browser"); }

    // A window on the home page, loaded.
    void wait_for_home(OpenWindow &window)
    {
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), home_title(), web_timeout);
    }

    QUrl refused_address() const
    {
        // Nothing listens on port 1 of this machine: the load fails at once.
        return QUrl(QStringLiteral("http://127.0.0.1:1/nothing-here"));
    }

private slots:
    void initTestCase()
    {
        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
        // The notification box would wait for a click the test does not give.
        stores::open(stores::settings)->setValue(keys::download_notifications, false);
        // The body has no h1, only the head has a title. The heading that the reading mode test
        // looks for can therefore come only from the reading view.
        server.add_page("/article",
                        "<html><head><title>Story</title></head><body><nav>menu</nav>"
                        "<article><p>The story itself.</p></article></body></html>");
    }

    void a_download_keeps_the_tab_as_it_was()
    {
        OpenWindow window;
        wait_for_home(window);
        const QUrl file = server.url(QStringLiteral("/download?name=keep-tab.bin&size=2000"));
        type_address(window.get(), file.toString());

        const QString saved = QDir(download_folder()).filePath(QStringLiteral("keep-tab.bin"));
        // A new QFileInfo is made at each try, because one object caches the size it has read. A
        // missing file has size 0, so the wait covers both the time before the file exists and the
        // time while it grows.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(saved).size() == 2000, web_timeout);
        // Give a wrongly shown error page the time to appear.
        QTest::qWait(500);
        QCOMPARE(window->windowTitle(), home_title());
        QCOMPARE(window->tab_widget->tabText(0), QStringLiteral("Home"));
        QCOMPARE(window->url_bar->text(), server.titled(QStringLiteral("Home")).toString());

        type_address(window.get(), server.titled(QStringLiteral("After")).toString());
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("After - Tarnel Browser"), web_timeout);
    }

    void the_error_page_names_itself_and_back_gets_past_it()
    {
        OpenWindow window;
        wait_for_home(window);
        auto *view = window->current_web_view();
        QSignalSpy titles(view, &QWebEngineView::titleChanged);
        type_address(window.get(), refused_address().toString());
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Page failed to load - Tarnel Browser"),
                                  web_timeout);
        QCOMPARE(window->tab_widget->tabText(0), QStringLiteral("Page failed to load"));
        QCOMPARE(window->url_bar->text(), refused_address().toString());

        // One press has to reach the home page. If Back landed on the failed address instead, the
        // load would fail again and the user would be held on the error page.
        press(window.get(), Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), home_title(), web_timeout);
        QCOMPARE(window->url_bar->text(), server.titled(QStringLiteral("Home")).toString());

        // Drops the titles of the first failure and of the home page, so that the count below
        // covers the Forward step alone.
        titles.clear();
        press(window.get(), Qt::Key_Right, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Page failed to load - Tarnel Browser"),
                                  web_timeout);
        QTest::qWait(1000);  // a page that keeps failing would show itself again by now
        // The spy is a list of argument lists, so this counts the signals whose one argument is
        // the error title. Exactly one means that going Forward failed once and stopped there.
        QCOMPARE(titles.count(QVariantList{QStringLiteral("Page failed to load")}), 1);
        QCOMPARE(window->url_bar->text(), refused_address().toString());

        // And back again, once.
        press(window.get(), Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), home_title(), web_timeout);
    }

    void an_address_without_scheme_reaches_a_plain_http_site()
    {
        OpenWindow window;
        wait_for_home(window);
        const QString typed = QStringLiteral("127.0.0.1:%1/title/Plain").arg(server.port());
        type_address(window.get(), typed);
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Plain - Tarnel Browser"), web_timeout);
        QCOMPARE(window->url_bar->text(), QStringLiteral("http://") + typed);
    }

    void reading_mode_follows_the_article_and_leads_back()
    {
        OpenWindow window;
        wait_for_home(window);
        const QUrl article = server.url(QStringLiteral("/article"));
        type_address(window.get(), article.toString());
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Story - Tarnel Browser"), web_timeout);

        // The first round leaves reading mode by its toolbar button, the second by Alt+Left. The
        // second starts from the view that the first gave back, so entering again is tested too.
        for (const bool by_back : {false, true}) {
            click_toolbar_action(window.get(), window->reading_btn);
            auto *reading = qobject_cast<ReadingModeWebView *>(window->current_web_view());
            QVERIFY(reading);
            QTRY_VERIFY_WITH_TIMEOUT(testsupport::run_javascript(reading->page(), "document.body.innerHTML")
                                         .toString()
                                         .contains(QLatin1String("<h1>Story</h1>")),
                                     web_timeout);
            QTRY_COMPARE(window->tab_widget->tabText(0), QStringLiteral("Story"));
            QCOMPARE(window->windowTitle(), QStringLiteral("Story - Tarnel Browser"));
            // The bar shows the article's address, not whatever address the reading view itself
            // has.
            QCOMPARE(window->url_bar->text(), article.toString());

            if (by_back)
                press(window.get(), Qt::Key_Left, Qt::AltModifier);
            else
                click_toolbar_action(window.get(), window->reading_btn);
            QTRY_VERIFY(qobject_cast<AdvancedWebView *>(window->current_web_view()));
            QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("Story"), web_timeout);
            QCOMPARE(window->current_web_view()->url(), article);
            QCOMPARE(window->url_bar->text(), article.toString());
            QCOMPARE(window->tab_widget->count(), 1);
            QTRY_COMPARE(window->tab_widget->tabText(0), QStringLiteral("Story"));
        }
        // The page's own history came back with it.
        press(window.get(), Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), home_title(), web_timeout);
    }

    void keys_put_the_focus_in_the_address_bar_data()
    {
        // QFETCH needs the very type the column was declared with, so keys and modifiers are
        // stored as int and turned back into Qt::KeyboardModifiers where they are pressed.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+L") << int(Qt::Key_L) << int(Qt::ControlModifier);
        QTest::newRow("Alt+D") << int(Qt::Key_D) << int(Qt::AltModifier);
        QTest::newRow("F6") << int(Qt::Key_F6) << int(Qt::NoModifier);
    }

    void keys_put_the_focus_in_the_address_bar()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        OpenWindow window;
        wait_for_home(window);
        // The focus is taken out of the bar first. Otherwise a key that does nothing could still
        // pass, with the bar focused from the start.
        window->current_web_view()->setFocus();
        QTRY_VERIFY(!window->url_bar->hasFocus());
        press(window.get(), key, Qt::KeyboardModifiers(modifiers));
        QVERIFY(url_bar_text_is_all_selected(window->url_bar));

        // Escape gives up what was typed, once the suggestions that typing
        // opened are closed by a first Escape.
        QTest::keyClicks(window->url_bar, QStringLiteral("half typed"));
        QCOMPARE(window->url_bar->text(), QStringLiteral("half typed"));
        QTest::keyClick(window->url_bar, Qt::Key_Escape);
        QCOMPARE(window->url_bar->text(), QStringLiteral("half typed"));
        QTest::keyClick(window->url_bar, Qt::Key_Escape);
        QCOMPARE(window->url_bar->text(), server.titled(QStringLiteral("Home")).toString());
    }

    void new_tabs_and_windows_start_in_the_address_bar()
    {
        OpenWindow window;
        wait_for_home(window);
        press(window.get(), Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(window->tab_widget->count(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(window->tab_widget->tabText(1), QStringLiteral("Home"), web_timeout);
        // Checked after the home page has loaded in the new tab: the load must neither take the
        // focus from the bar nor drop the selection.
        QVERIFY(url_bar_text_is_all_selected(window->url_bar));
        QTest::keyClicks(window->url_bar, QStringLiteral("typed"));
        QCOMPARE(window->url_bar->text(), QStringLiteral("typed"));

        TarnelBrowser *opened =
            testsupport::window_opened_by([&window] { press(window.get(), Qt::Key_N, Qt::ControlModifier); });
        QVERIFY(opened);
        QTRY_COMPARE_WITH_TIMEOUT(opened->windowTitle(), home_title(), web_timeout);
        QApplication::setActiveWindow(opened);
        QTRY_VERIFY(url_bar_text_is_all_selected(opened->url_bar));
        // The OpenWindow above holds the first window only, so this one is closed by hand.
        opened->close();
    }

    void keys_close_and_switch_tabs_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("tabs_after");
        QTest::addColumn<int>("current_after");  // from the middle one of three
        // Closing index 1 of three moves the third tab down to index 1 and makes it current, hence
        // 2 tabs and index 1.
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier) << 2 << 1;
        QTest::newRow("Ctrl+F4") << int(Qt::Key_F4) << int(Qt::ControlModifier) << 2 << 1;
        // Switching closes nothing, so the count stays 3; the index goes from 1 to 2 forwards and
        // from 1 to 0 backwards.
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << 3 << 2;
        QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier | Qt::ShiftModifier) << 3
                                        << 0;
        QTest::newRow("Ctrl+PgDown") << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << 3 << 2;
        QTest::newRow("Ctrl+PgUp") << int(Qt::Key_PageUp) << int(Qt::ControlModifier) << 3 << 0;
    }

    void keys_close_and_switch_tabs()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, tabs_after);
        QFETCH(int, current_after);
        OpenWindow window;
        window->add_new_tab(server.titled(QStringLiteral("Second")));
        window->add_new_tab(server.titled(QStringLiteral("Third")));
        window->tab_widget->setCurrentIndex(1);
        // Kept for comparison only: indexOf looks for this pointer among the tabs and gives -1
        // once the tab is gone.
        QWidget *middle = window->tab_widget->widget(1);
        press(window.get(), key, Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(window->tab_widget->count(), tabs_after);
        QCOMPARE(window->tab_widget->currentIndex(), current_after);
        // Shows that the middle tab was the one closed, not a neighbour. With 2 tabs left it must
        // be missing, and with 3 it must still be there.
        QCOMPARE(window->tab_widget->indexOf(middle) >= 0, tabs_after == 3);
    }

    void tabs_wrap_around_at_the_ends()
    {
        OpenWindow window;
        window->add_new_tab(server.titled(QStringLiteral("Second")));
        QCOMPARE(window->tab_widget->currentIndex(), 1);
        press(window.get(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(window->tab_widget->currentIndex(), 0);
        press(window.get(), Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(window->tab_widget->currentIndex(), 1);
    }

    void keys_reload_and_zoom_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier);
        QTest::newRow("Ctrl+R") << int(Qt::Key_R) << int(Qt::ControlModifier);
    }

    void keys_reload_and_zoom()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        OpenWindow window;
        // The key code gives each row its own page, Reload82 for Ctrl+R. On a shared page the
        // server would have counted two requests in the F5 row already, and the first count of the
        // next row would be 3.
        const QString title = QStringLiteral("Reload%1").arg(key);
        const std::string path = "/title/" + title.toStdString();
        auto *view = window->add_new_tab(server.titled(title));
        QVERIFY(testsupport::LoadWatcher(view).wait_ok());
        QCOMPARE(server.request_count(path), 1);
        // Made before the key is pressed, so that it sees the reload from its start. The second
        // request then shows that the page was fetched again.
        testsupport::LoadWatcher reloaded(view);
        press(window.get(), key, Qt::KeyboardModifiers(modifiers));
        QVERIFY(reloaded.wait_ok());
        QCOMPARE(server.request_count(path), 2);

        const double zoom = view->zoomFactor();
        press(window.get(), Qt::Key_Equal, Qt::ControlModifier);
        QVERIFY(qAbs(view->zoomFactor() - (zoom + 0.1)) < 1e-6);
        press(window.get(), Qt::Key_0, Qt::ControlModifier);  // the site keeps no zoom for later tests
    }
};

// The .moc file is included after the class because a Q_OBJECT class defined in a source file
// needs its generated code compiled along with it.
TARNEL_TEST_MAIN(EverydayBrowsingTest)
#include "tst_everyday_browsing.moc"
