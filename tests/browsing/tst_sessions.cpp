// The session: what the user had open is written as it changes and comes
// back at the next start, also after a crash; closed tabs and windows can be
// reopened. Private windows are never written.
#include "app/tarnel_browser.h"
#include "browsing/advanced_web_view.h"
#include "browsing/session_keeper.h"
#include "browsing/session_start.h"
#include "browsing/session_store.h"
#include "compat/engine_version.h"
#include "settings/settings_stores.h"
#include "support/files.h"
#include "support/login_pages.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStatusBar>
#include <QTabWidget>
#include <QWebEngineHistory>
#include <QWebEngineView>

#include <numeric>

#include <sys/stat.h>

using testsupport::OpenWindow;
using testsupport::press;

namespace {

// In milliseconds, for waits on page loads, which can outlast the five seconds QTRY macros allow
// by default.
constexpr int web_timeout = 30000;

// Gives an empty list when the file can't be read and only logs the reason, so the polling tests
// can call it before a usable session has been written.
std::vector<WindowState> saved_session()
{
    QString problem;
    const auto windows = SessionStore(session_file_path()).read(&problem);
    if (!windows)
        qWarning() << "the session could not be read:" << problem;
    return windows.value_or(std::vector<WindowState>{});
}

int history_length(const TabState &tab)
{
    // A QWebEngineHistory belongs to a view, so a throwaway one is filled from the saved bytes
    // just to count its entries. The count includes the current page.
    QWebEngineView scratch;
    QDataStream in(tab.history);
    in >> *scratch.history();
    return scratch.history()->count();
}

// A tab's history in the engine's own layout, made by hand.
QByteArray engine_history(qint32 count, qint32 current)
{
    QByteArray history;
    QDataStream out(&history, QIODevice::WriteOnly);
    // Only these three numbers are written and no entries follow. A count of 0 with current -1 is
    // thus a consistent empty history, while a count of -1 is a damaged one.
    out << qint32(4) << count << current;
    return history;
}

// Closes the windows one by one and waits until each object is destroyed, which the QPointer shows
// by turning null. The pointers in the list are dangling afterwards. A wait that times out marks
// the test as failed but returns from this helper only, so the caller carries on.
void close_all(const std::vector<TarnelBrowser *> &windows)
{
    for (TarnelBrowser *window : windows) {
        QPointer<TarnelBrowser> closing(window);
        window->close();
        QTRY_VERIFY(closing.isNull());
    }
}

}  // namespace

// The tests share one session file. Some go through SessionStore alone, some start windows from a
// prepared file with start_windows, and others let SessionKeeper write what open windows hold and
// read it back.
class SessionsTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

    // The history stays empty, so such a tab is restored from its address alone. The saved title
    // equals the one the server gives the page, so a tab's text is the same before and after
    // loading.
    TabState tab(const QString &title) const { return {server.titled(title), title, {}}; }

private slots:
    void initTestCase()
    {
        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
    }

    void init()
    {
        // Runs before each data row but after the _data function, so a session file left behind
        // while rows were being built is gone when the first row starts.
        QFile::remove(session_file_path());
        QFile::remove(session_file_path() + ".bad");
    }

    void a_session_reads_back_as_written()
    {
        const SessionStore store(session_file_path());
        // Covers the edges of the format: a second tab as the current one, a tab with an empty
        // title and an entry-less history, a window without geometry or state, and a title with
        // characters beyond Latin-1 and beyond 16 bits.
        const std::vector<WindowState> written{
            {QByteArray("geometry one"), QByteArray("state"), {tab("A"), {QUrl("about:blank"), "", engine_history(0, -1)}}, 1},
            {QByteArray(), QByteArray(), {tab("Ü ñ 😀")}, 0},
        };
        QString problem;
        QVERIFY2(store.write(written, &problem), qPrintable(problem));
        const auto read = store.read(&problem);
        QVERIFY2(read, qPrintable(problem));
        // The sizes are compared before the loops, here and for the tabs below, because a failed
        // QCOMPARE returns and so keeps the indexing within bounds.
        QCOMPARE(read->size(), written.size());
        for (std::size_t w = 0; w < written.size(); ++w) {
            QCOMPARE((*read)[w].geometry, written[w].geometry);
            QCOMPARE((*read)[w].state, written[w].state);
            QCOMPARE((*read)[w].current, written[w].current);
            QCOMPARE((*read)[w].tabs.size(), written[w].tabs.size());
            for (std::size_t t = 0; t < written[w].tabs.size(); ++t) {
                QCOMPARE((*read)[w].tabs[t].url, written[w].tabs[t].url);
                QCOMPARE((*read)[w].tabs[t].title, written[w].tabs[t].title);
                QCOMPARE((*read)[w].tabs[t].history, written[w].tabs[t].history);
            }
        }
    }

    void bad_session_files_open_the_home_page_data()
    {
        QTest::addColumn<QByteArray>("content");
        QByteArray good;
        {
            // The store itself writes the sound file, so the shortened and the newer variant each
            // differ from a valid session in one respect only.
            QString problem;
            SessionStore(session_file_path()).write({{{}, {}, {tab("A"), tab("B")}, 0}}, &problem);
            good = testsupport::read_file(session_file_path());
        }
        QByteArray newer = good;
        newer[7] = char(99);  // the format version, after the four-byte mark
        QTest::newRow("empty") << QByteArray();
        // The length is passed because the bytes include a zero, at which the constructor would
        // otherwise stop.
        QTest::newRow("random bytes") << QByteArray("\x9f\x13 not a session at all \x00\xff", 26);
        QTest::newRow("cut short") << good.left(good.size() - 5);
        QTest::newRow("newer version") << newer;
        {
            QString problem;
            // Here the file around the tab is well formed and only the history inside it is
            // impossible, so the damage shows only when a reader looks into that history.
            SessionStore(session_file_path())
                .write({{{}, {}, {{server.titled("A"), "A", engine_history(-1, 0)}}, 0}}, &problem);
        }
        QTest::newRow("a tab history claiming -1 entries") << testsupport::read_file(session_file_path());
    }

    void bad_session_files_open_the_home_page()
    {
        QFETCH(QByteArray, content);
        QVERIFY(testsupport::write_file(session_file_path(), content));
        // The windows come back hidden and the caller shows them. An unreadable session must still
        // give exactly one window, at the home page.
        const std::vector<TarnelBrowser *> windows = start_windows();
        QCOMPARE(windows.size(), std::size_t(1));
        TarnelBrowser *window = windows.front();
        window->show();
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Home - Tarnel Browser"), web_timeout);
        // Only the beginning is compared, because the reason in the brackets differs from row to
        // row.
        const QString message = window->status_bar->currentMessage();
        QVERIFY2(message.startsWith(QStringLiteral("The last session could not be restored; it was kept as "
                                                   "session.dat.bad (")),
                 qPrintable(message));
        QCOMPARE(testsupport::read_file(session_file_path() + ".bad"), content);
        close_all(windows);
    }

    void a_large_session_is_cut_to_the_limits_data()
    {
        QTest::addColumn<QList<int>>("tabs");     // per window
        QTest::addColumn<QList<int>>("currents"); // per window
        QTest::addColumn<QList<int>>("kept");
        QTest::addColumn<QList<int>>("kept_currents");
        QTest::newRow("within the limits") << QList<int>{2, 3} << QList<int>{1, 2} << QList<int>{2, 3} << QList<int>{1, 2};
        // Of nine tabs the first five stay. The current index 8 then lies past the end and moves
        // to the last kept tab, 4.
        QTest::newRow("too many tabs in one window") << QList<int>{9} << QList<int>{8} << QList<int>{5} << QList<int>{4};
        // The tab limit counts across windows: the first takes 3 of 5, the second gets the
        // remaining 2 of its 4, and the third is dropped whole, since nothing is left for it.
        QTest::newRow("the limit reached in the second window")
            << QList<int>{3, 4, 2} << QList<int>{0, 1, 0} << QList<int>{3, 2} << QList<int>{0, 1};
        // Four tabs are below the tab limit, so here the window limit alone drops the last window.
        QTest::newRow("too many windows") << QList<int>{1, 1, 1, 1} << QList<int>{0, 0, 0, 0} << QList<int>{1, 1, 1}
                                          << QList<int>{0, 0, 0};
    }

    // At most three windows and five tabs here.
    void a_large_session_is_cut_to_the_limits()
    {
        QFETCH(QList<int>, tabs);
        QFETCH(QList<int>, currents);
        QFETCH(QList<int>, kept);
        QFETCH(QList<int>, kept_currents);
        std::vector<WindowState> windows;
        int total = 0;
        for (int w = 0; w < tabs.size(); ++w) {
            windows.push_back({{}, {}, std::vector<TabState>(std::size_t(tabs[w]), tab("T")), currents[w]});
            total += tabs[w];
        }
        // Shortens the list in place and reports the counts: held is the number of tabs before the
        // cut, kept the number after it. For the row 3, 4, 2 that is 9 held and 5 kept.
        const SessionCut cut = cut_session(windows, 3, 5);
        QCOMPARE(cut.held, std::size_t(total));
        QList<int> kept_tabs;
        QList<int> kept_current;
        for (const WindowState &window : windows) {
            kept_tabs << int(window.tabs.size());
            kept_current << window.current;
        }
        QCOMPARE(kept_tabs, kept);
        QCOMPARE(kept_current, kept_currents);
        QCOMPARE(int(cut.kept), std::accumulate(kept.begin(), kept.end(), 0));
        // The flag must be set exactly when the expected tab counts differ from the given ones, so
        // a session within the limits isn't reported as cut.
        QCOMPARE(cut.cut, kept != tabs);
    }

    void a_session_too_large_opens_in_part_and_is_kept_whole()
    {
        const WindowState huge{{}, {}, std::vector<TabState>(100000, tab("Many")), 0};
        QString problem;
        QVERIFY(SessionStore(session_file_path()).write({huge}, &problem));
        // Read before start_windows, since the session file may be moved or rewritten from then on
        // and the copy has to match the original byte for byte.
        const QByteArray whole = testsupport::read_file(session_file_path());
        const std::vector<TarnelBrowser *> windows = start_windows();
        QCOMPARE(windows.size(), std::size_t(1));
        // The message below spells the limit out as 100, so changing most_restored_tabs means
        // changing that text as well.
        QCOMPARE(windows.front()->tab_widget->count(), int(most_restored_tabs));
        const QString message = windows.front()->status_bar->currentMessage();
        QVERIFY2(message == QStringLiteral("Only 100 of the last session's 100000 tabs were opened; the whole "
                                           "session was kept as session.dat.full."),
                 qPrintable(message));
        QCOMPARE(testsupport::read_file(session_file_path() + ".full"), whole);
        close_all(windows);
    }

    void a_session_that_is_a_pipe_is_set_aside()
    {
        QVERIFY(QDir().mkpath(QFileInfo(session_file_path()).absolutePath()));
        // Opening a pipe for reading blocks until somebody writes to it, so a start that simply
        // opened the file would hang here. mkfifo creates no directories and fails on an existing
        // path, hence the mkpath above and the removal in init.
        QVERIFY(mkfifo(QFile::encodeName(session_file_path()).constData(), 0600) == 0);
        const std::vector<TarnelBrowser *> windows = start_windows();
        QCOMPARE(windows.size(), std::size_t(1));
        windows.front()->show();
        QTRY_COMPARE_WITH_TIMEOUT(windows.front()->windowTitle(), QStringLiteral("Home - Tarnel Browser"), web_timeout);
        QVERIFY(QFileInfo(session_file_path() + ".bad").exists());
        close_all(windows);
    }

    // A form's POST body holds what the user typed; the session keeps the
    // page it led to as an address, which loads again as a fresh visit.
    void what_a_page_sent_with_post_never_reaches_the_disk()
    {
        testsupport::add_login_pages(server);
        const QString password = QStringLiteral("Posted-pw-5Zr!");
        OpenWindow window;
        QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("Home"), web_timeout);
        testsupport::sign_in(window.get(), server.url("/login"), "ann", password);
        // Writes the session at once instead of waiting for the keeper to do it in its own time.
        QVERIFY(SessionKeeper::instance().save_now());
        // Searches the whole home directory and not just the session file, so the password turning
        // up in any other file there fails the test too.
        QCOMPARE(testsupport::files_holding(QDir::homePath(), password), QStringList());

        const std::vector<WindowState> saved = saved_session();
        QCOMPARE(saved.size(), std::size_t(1));
        QCOMPARE(saved[0].tabs.size(), std::size_t(1));
        QCOMPARE(saved[0].tabs[0].url, server.url("/welcome"));
        // The tab's address is the welcome page, yet the saved list ends before it: the entry made
        // by the POST is left out. On restoring, the welcome page is loaded anew after those two,
        // which is why going back leads to the form.
        QCOMPARE(history_length(saved[0].tabs[0]), 2);  // the home page and the form
        auto *restored = new TarnelBrowser(false, &saved[0]);
        restored->show();
        QTRY_COMPARE_WITH_TIMEOUT(restored->current_web_view()->title(), QStringLiteral("Welcome"), web_timeout);
        restored->navigate_back();
        QTRY_COMPARE_WITH_TIMEOUT(restored->current_web_view()->title(), QStringLiteral("Sign In"), web_timeout);
        close_all({restored});
    }

    void a_tab_that_keeps_changing_does_not_hold_the_session_back()
    {
        // The title changes five times a second. A save put off until changes pause would never
        // happen with this tab open.
        server.add_page("/ticking", R"(<title>0</title><script>
let n = 0; setInterval(() => { document.title = String(++n); }, 200);</script>)");
        OpenWindow window;
        window->navigate_to_url(server.url("/ticking"));
        // A title that isn't a number converts to 0, so this waits until the script has really
        // ticked a few times.
        QTRY_VERIFY_WITH_TIMEOUT(window->current_web_view()->title().toInt() > 2, web_timeout);
        QVERIFY(testsupport::LoadWatcher(window->add_new_tab(server.titled("Newcomer"))).wait_ok());
        const auto saved_newcomer = [this] {
            for (const WindowState &saved : saved_session()) {
                for (const TabState &tab : saved.tabs)
                    if (tab.url == server.titled("Newcomer"))
                        return true;
            }
            return false;
        };
        // Deliberately without save_now, which would hide a save that never comes by itself.
        QTRY_VERIFY_WITH_TIMEOUT(saved_newcomer(), 10000);
    }

    void open_windows_are_written_and_private_ones_never()
    {
        OpenWindow window;
        QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("Home"), web_timeout);
        window->navigate_to_url(server.titled(QStringLiteral("Second")));
        QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("Second"), web_timeout);
        auto *other = window->add_new_tab(server.titled(QStringLiteral("Other")));
        QVERIFY(testsupport::LoadWatcher(other).wait_ok());
        window->tab_widget->setCurrentIndex(0);

        OpenWindow private_window(true);
        const QUrl secret = server.titled(QStringLiteral("SecretPlace"));
        private_window->navigate_to_url(secret);
        QTRY_COMPARE_WITH_TIMEOUT(private_window->current_web_view()->title(), QStringLiteral("SecretPlace"),
                                  web_timeout);

        QVERIFY(SessionKeeper::instance().save_now());
        const std::vector<WindowState> saved = saved_session();
        // Two windows are open, but only the ordinary one may be in the file.
        QCOMPARE(saved.size(), std::size_t(1));
        QCOMPARE(saved[0].current, 0);
        QCOMPARE(saved[0].tabs.size(), std::size_t(2));
        QCOMPARE(saved[0].tabs[0].url, server.titled(QStringLiteral("Second")));
        QCOMPARE(saved[0].tabs[1].url, server.titled(QStringLiteral("Other")));
        QCOMPARE(history_length(saved[0].tabs[0]), 2);
        const QByteArray bytes = testsupport::read_file(session_file_path());
        // Looks at the raw bytes as well, since the store returns only the fields it knows: the
        // name is searched for as plain text, as Base64 and as UTF-16.
        QVERIFY(!bytes.contains("SecretPlace"));
        QVERIFY(!bytes.contains(QString("SecretPlace").toUtf8().toBase64()));
        QVERIFY(!QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2)
                     .contains(QLatin1String("SecretPlace")));
    }

    void background_tabs_load_when_first_shown()
    {
        // The middle tab is current, so there is a background tab on either side of it.
        const WindowState state{{}, {}, {tab("LazyOne"), tab("LazyTwo"), tab("LazyThree")}, 1};
        OpenWindow unused;  // keeps the engine warm; the restored window is separate
        auto *window = new TarnelBrowser(false, &state);
        window->show();
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("LazyTwo - Tarnel Browser"), web_timeout);
        QCOMPARE(window->tab_widget->count(), 3);
        // These texts can only come from the saved titles, as the request counts below show that
        // neither page was fetched.
        QCOMPARE(window->tab_widget->tabText(0), QStringLiteral("LazyOne"));
        QCOMPARE(window->tab_widget->tabText(2), QStringLiteral("LazyThree"));
        QCOMPARE(server.request_count("/title/LazyOne"), 0);
        QCOMPARE(server.request_count("/title/LazyThree"), 0);

        // A background tab that was never shown keeps its place in the session.
        QVERIFY(SessionKeeper::instance().save_now());
        bool found = false;
        // The other open window is in the session too, so the restored one is picked out by its
        // three tabs. The third was not loaded yet, so its address must come from the restored
        // state.
        for (const WindowState &saved : saved_session())
            found = found || (saved.tabs.size() == 3 && saved.tabs[2].url == server.titled("LazyThree"));
        QVERIFY(found);

        window->tab_widget->setCurrentIndex(2);
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("LazyThree - Tarnel Browser"), web_timeout);
        // Showing the tab fetches its page once, and passing over the first tab leaves that one
        // unloaded.
        QCOMPARE(server.request_count("/title/LazyThree"), 1);
        QCOMPARE(server.request_count("/title/LazyOne"), 0);
        close_all({window});
    }

    void a_start_restores_the_saved_windows()
    {
        QString problem;
        QVERIFY(SessionStore(session_file_path())
                    .write({{{}, {}, {tab("RestoredA"), tab("RestoredB")}, 1}, {{}, {}, {tab("RestoredC")}, 0}},
                           &problem));
        const std::vector<TarnelBrowser *> windows = start_windows();
        QCOMPARE(windows.size(), std::size_t(2));
        for (TarnelBrowser *window : windows)
            window->show();
        // The saved current index is 1, so the window must open on its second tab, not its first.
        QTRY_COMPARE_WITH_TIMEOUT(windows[0]->windowTitle(), QStringLiteral("RestoredB - Tarnel Browser"),
                                  web_timeout);
        QTRY_COMPARE_WITH_TIMEOUT(windows[1]->windowTitle(), QStringLiteral("RestoredC - Tarnel Browser"),
                                  web_timeout);
        close_all(windows);

        stores::open(stores::settings)->setValue(keys::restore_session, false);
        const std::vector<TarnelBrowser *> home_only = start_windows();
        // Removed right after the start, before a check can return early, so the setting doesn't
        // leak into later tests.
        stores::open(stores::settings)->remove(keys::restore_session);
        QCOMPARE(home_only.size(), std::size_t(1));
        home_only.front()->show();
        QTRY_COMPARE_WITH_TIMEOUT(home_only.front()->windowTitle(), QStringLiteral("Home - Tarnel Browser"),
                                  web_timeout);
        close_all(home_only);
    }

    void a_closed_tab_reopens_with_its_history()
    {
        OpenWindow window;
        auto *view = window->add_new_tab(server.titled(QStringLiteral("First")));
        QVERIFY(testsupport::LoadWatcher(view).wait_ok());
        window->navigate_to_url(server.titled(QStringLiteral("Then")));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Then"), web_timeout);
        window->add_new_tab(server.titled(QStringLiteral("Last")));
        // The tab to close sits between Home and Last, so the checks can tell a tab put back in
        // its old place, index 1, from one added at the end.
        window->tab_widget->setCurrentIndex(1);

        press(window.get(), Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(window->tab_widget->count(), 2);
        press(window.get(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(window->tab_widget->count(), 3);
        QCOMPARE(window->tab_widget->currentIndex(), 1);
        auto *reopened = window->current_web_view();
        QTRY_COMPARE_WITH_TIMEOUT(reopened->title(), QStringLiteral("Then"), web_timeout);
        // Both First and Then must be back, not just the page last shown; going back below proves
        // that the older entry still loads.
        QCOMPARE(reopened->history()->count(), 2);
        window->navigate_back();
        QTRY_COMPARE_WITH_TIMEOUT(reopened->title(), QStringLiteral("First"), web_timeout);
    }

    void a_closed_window_reopens()
    {
        // This window stays open to receive the shortcut once the other one is gone.
        OpenWindow kept;
        OpenWindow closing;
        closing->navigate_to_url(server.titled(QStringLiteral("Closed Window")));
        QTRY_COMPARE_WITH_TIMEOUT(closing->windowTitle(), QStringLiteral("Closed Window - Tarnel Browser"),
                                  web_timeout);
        // The closing must be complete before the shortcut is pressed, or there might be no closed
        // window to bring back yet.
        closing.close_and_wait();
        TarnelBrowser *reopened = testsupport::window_opened_by(
            [&kept] { press(kept.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier); });
        QVERIFY(reopened);
        QTRY_COMPARE_WITH_TIMEOUT(reopened->windowTitle(), QStringLiteral("Closed Window - Tarnel Browser"),
                                  web_timeout);
        close_all({reopened});
    }

    // Both builds of the browser read the session the other wrote (with the
    // session store of each): one tab that went from page One to page Two. An
    // older engine cannot load the pages' states a newer one wrote, so there
    // the tab comes back at its page without the list.
    void a_session_from_either_engine_comes_back_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("writer");
        QTest::newRow("Qt 5.15, Chromium 87") << QStringLiteral("session-chromium87.dat") << 87;
        QTest::newRow("Qt 6.4, Chromium 102") << QStringLiteral("session-chromium102.dat") << 102;
    }

    void a_session_from_either_engine_comes_back()
    {
        QFETCH(QString, file);
        QFETCH(int, writer);
        QVERIFY(QDir().mkpath(QFileInfo(session_file_path()).absolutePath()));
        // QFile::copy doesn't overwrite, so it relies on init having removed the session file, and
        // on the directory made above.
        QVERIFY(QFile::copy(QStringLiteral(TARNEL_TEST_DATA "/") + file, session_file_path()));
        const std::vector<TarnelBrowser *> windows = start_windows();
        QCOMPARE(windows.size(), std::size_t(1));
        TarnelBrowser *window = windows.front();
        window->show();
        QCOMPARE(window->tab_widget->count(), 1);
        auto *view = window->current_web_view();
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Two"), web_timeout);
        // On an engine of major version 87, the file written by 102 takes this branch and only
        // page Two is left. A file from the same or an older engine, such as 87 read by 102, keeps
        // both entries and can go back to One.
        if (writer > engine_chromium_major()) {
            QCOMPARE(view->history()->count(), 1);
        } else {
            QCOMPARE(view->history()->count(), 2);
            window->navigate_back();
            QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("One"), web_timeout);
        }
        close_all(windows);
    }

    void a_killed_browser_comes_back()
    {
        QProcess browser;
        browser.setProgram(QStringLiteral(TARNEL_BROWSER_EXECUTABLE));
        // The browser runs as a process of its own with two start addresses, and must use the same
        // session file as this test for the checks below to see what it saved.
        browser.setArguments({server.titled(QStringLiteral("CrashedOne")).toString(),
                              server.titled(QStringLiteral("CrashedTwo")).toString()});
        browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        browser.start();
        QVERIFY(browser.waitForStarted());
        // The session holds both pages once both have loaded in the browser.
        QTRY_VERIFY_WITH_TIMEOUT(server.request_count("/title/CrashedTwo") > 0, 60000);
        const auto holds_both = [] {
            const auto saved = saved_session();
            int found = 0;
            for (const WindowState &window : saved) {
                // Matching by title rather than address means a page counts only once its title
                // has reached the session file. Both must be there before the kill.
                for (const TabState &tab : window.tabs)
                    found += tab.title.startsWith(QLatin1String("Crashed")) ? 1 : 0;
            }
            return found == 2;
        };
        QTRY_VERIFY_WITH_TIMEOUT(holds_both(), 30000);
        // On Unix this is SIGKILL, which leaves the process no chance to save on the way out, so
        // whatever comes back was written while it ran.
        browser.kill();
        QVERIFY(browser.waitForFinished());

        const std::vector<TarnelBrowser *> windows = start_windows();
        QCOMPARE(windows.size(), std::size_t(1));
        TarnelBrowser *window = windows.front();
        window->show();
        QStringList titles;
        // The texts come from the saved titles, so the tab that isn't shown is found without being
        // loaded. The order of the two isn't checked.
        for (int i = 0; i < window->tab_widget->count(); ++i)
            titles << window->tab_widget->tabText(i);
        QVERIFY2(titles.contains("CrashedOne") && titles.contains("CrashedTwo"), qPrintable(titles.join(", ")));
        close_all(windows);
    }
};

TARNEL_TEST_MAIN(SessionsTest)
#include "tst_sessions.moc"
