/*
 * Drives real browser windows against a test server to check what private windows keep to
 * themselves and what the privacy dialog clears or saves. Pages report cookies through their
 * titles, so a test opens an address in a new tab and compares the title. History and settings are
 * read through newly opened stores, not from the window. The tests share the server and the stored
 * data, so a cookie left in the ordinary jar by one test would show up in the next one's title.
 */
#include "app/tarnel_browser.h"
#include "browsing/advanced_web_view.h"
#include "protection/privacy_dialog.h"
#include "settings/settings_stores.h"
#include "stores/enhanced_history_manager.h"
#include "support/modal_driver.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QPushButton>
#include <QWebEngineProfile>

using testsupport::OpenWindow;
using testsupport::title_in_new_tab;

namespace {

// True when any file below `folder` holds `marker`, in Latin-1 or UTF-16.
bool found_on_disk(const QString &folder, const QByteArray &marker)
{
    // Each Latin-1 byte becomes one two-byte unit, so the 14 letters of "ordinarymarker" give 28
    // bytes. QByteArray copies them before the temporary QString goes away.
    const QByteArray wide = QByteArray(reinterpret_cast<const char *>(QString::fromLatin1(marker).utf16()),
                                       marker.size() * 2);
    // Without the Hidden flag the walk would pass over dot folders, where programs on Unix often
    // keep their data.
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // Files above 64 MiB, or that cannot be opened, count as not holding the marker.
        if (file.size() > 64 * 1024 * 1024 || !file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (bytes.contains(marker) || bytes.contains(wide))
            return true;
    }
    return false;
}

// The switches as the dialog showed them on opening, before a test changed anything.
struct PrivacyRun
{
    bool do_not_track = false;
    bool https_only = false;
};

}  // namespace

class PrivateBrowsingTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

    QUrl set_cookie(const QString &name, const QString &value) const
    {
        return server.url(QStringLiteral("/cookie/set/%1/%2").arg(name, value));
    }
    QUrl show_cookies() const { return server.url(QStringLiteral("/cookie/show")); }

    // Runs the privacy dialog: ticks the given boxes and presses Clear Data,
    // or, without boxes, sets the switches and presses `finish`.
    PrivacyRun run_privacy_dialog(TarnelBrowser *window, std::function<void(PrivacyDialog *)> act)
    {
        PrivacyRun run;
        // Set up before the dialog is opened, because the lambda has to act while
        // show_privacy_settings() is still running. It holds references to locals, so it must be
        // done before this function returns.
        testsupport::when_modal_shows("PrivacyDialog", [&](QWidget *dialog) {
            auto *privacy = static_cast<PrivacyDialog *>(dialog);
            run.do_not_track = privacy->do_not_track_box->isChecked();
            run.https_only = privacy->https_only_box->isChecked();
            act(privacy);
            // The action may have closed the dialog already; if not, it is closed here so that the
            // modal call can return.
            if (privacy->isVisible())
                privacy->close_button->click();
        });
        window->show_privacy_settings();
        return run;
    }

    testsupport::SeenMessage clear_data(TarnelBrowser *window, bool history, bool cookies, bool cache)
    {
        testsupport::SeenMessage result;
        run_privacy_dialog(window, [&](PrivacyDialog *privacy) {
            // All three boxes are set, so the result does not depend on which ones start out
            // ticked.
            privacy->history_box->setChecked(history);
            privacy->cookies_box->setChecked(cookies);
            privacy->cache_box->setChecked(cache);
            // Has to come before the click, since the message box opens while the click is being
            // handled.
            testsupport::accept_next_message_box(&result);
            privacy->clear_button->click();
        });
        return result;
    }

private slots:
    // Runs before the tests, so windows they open start on a page whose title they can wait for.
    void initTestCase() { testsupport::store_home_page(server.titled(QStringLiteral("Home"))); }

    void private_cookies_stay_in_their_window()
    {
        OpenWindow ordinary;
        // QPointer turns null when the profile is destroyed, which lets the test watch the
        // profile's end without owning it.
        QPointer<QWebEngineProfile> profile;
        {
            OpenWindow first_private(true);
            profile = first_private->private_profile.get();
            QVERIFY(profile->isOffTheRecord());
            QCOMPARE(title_in_new_tab(first_private.get(), set_cookie("secret", "private1")), QStringLiteral("Cookie set"));
            // Its other tabs share the jar.
            QCOMPARE(title_in_new_tab(first_private.get(), show_cookies()), QStringLiteral("secret=private1"));

            // Opened while the first window is still alive, so two private profiles exist side by
            // side and must not share cookies.
            OpenWindow second_private(true);
            QCOMPARE(title_in_new_tab(second_private.get(), show_cookies()), QStringLiteral("no cookies"));
            QCOMPARE(title_in_new_tab(ordinary.get(), show_cookies()), QStringLiteral("no cookies"));
        }
        // Closing the window ended its profile and the cookies in it.
        QTRY_VERIFY(profile.isNull());
        OpenWindow later_private(true);
        QCOMPARE(title_in_new_tab(later_private.get(), show_cookies()), QStringLiteral("no cookies"));
    }

    void private_pages_leave_nothing_on_disk()
    {
        // Every %1 is replaced, giving for example privatemarker, privatemarker-db and
        // privatemarker-store. The closing 'done' makes the script yield a plain string instead of
        // the handler function.
        const QString script = QStringLiteral("localStorage.setItem('%1', 'stored'); "
                                              "indexedDB.open('%1-db').onupgradeneeded = "
                                              "e => e.target.result.createObjectStore('%1-store'); 'done'");
        // The whole home folder is scanned, so the test need not know where the web engine puts
        // its files.
        const QString home_folder = QDir::homePath();
        {
            OpenWindow ordinary;
            auto *view = ordinary->current_web_view();
            // Local storage belongs to the page's origin, so the script must wait until Home has
            // loaded.
            QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Home"), 30000);
            // The data may reach the disk well after the script returns, so the scan below is
            // repeated for up to 60 seconds.
            testsupport::run_javascript(view->page(), script.arg(QStringLiteral("ordinarymarker")));
        }
        // The same scan finds what an ordinary window stores.
        QTRY_VERIFY_WITH_TIMEOUT(found_on_disk(home_folder, "ordinarymarker"), 60000);
        {
            OpenWindow private_window(true);
            auto *view = private_window->current_web_view();
            QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Home"), 30000);
            testsupport::run_javascript(view->page(), script.arg(QStringLiteral("privatemarker")));
            title_in_new_tab(private_window.get(), set_cookie("privatecookie", "x"));
            // Shows that the private page really stored the marker; otherwise its absence on disk
            // would prove nothing.
            QCOMPARE(testsupport::run_javascript(view->page(), QStringLiteral("localStorage.getItem('privatemarker')")),
                     QVariant(QStringLiteral("stored")));
        }
        QVERIFY(!found_on_disk(home_folder, "privatemarker"));
        // The name is in both the cookie and the visited address, so this covers traces of either.
        QVERIFY(!found_on_disk(home_folder, "privatecookie"));
        QCOMPARE(EnhancedHistoryManager().search_history(QStringLiteral("cookie/set/privatecookie"))->size(),
                 std::size_t(0));
    }

    void clear_data_with_history_only_keeps_counts_and_cookies()
    {
        OpenWindow window;
        QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("Home"), 30000);
        QCOMPARE(title_in_new_tab(window.get(), set_cookie("kept", "1")), QStringLiteral("Cookie set"));
        // The visit is recorded when the load finishes, which can come after its title.
        QTRY_VERIFY(!EnhancedHistoryManager().search_history(QStringLiteral("cookie/set/kept"))->empty());
        // Read only after the visit is recorded, as a visit landing between the two readings could
        // change the number.
        const auto counts_before = EnhancedHistoryManager().get_frequent_sites(100)->size();

        const testsupport::SeenMessage result = clear_data(window.get(), true, false, false);
        QCOMPARE(result.title, QStringLiteral("Success"));
        QCOMPARE(result.text, QStringLiteral("Browsing data cleared!"));
        // Checked before the cookie page is opened below, since that load would itself add to the
        // history.
        QCOMPARE(EnhancedHistoryManager().get_history()->size(), std::size_t(0));
        QCOMPARE(EnhancedHistoryManager().get_frequent_sites(100)->size(), counts_before);
        QCOMPARE(title_in_new_tab(window.get(), show_cookies()), QStringLiteral("kept=1"));
    }

    void clear_data_with_cookies_only_empties_the_ordinary_jar()
    {
        OpenWindow window;
        QCOMPARE(title_in_new_tab(window.get(), set_cookie("gone", "1")), QStringLiteral("Cookie set"));
        OpenWindow private_window(true);
        QCOMPARE(title_in_new_tab(private_window.get(), set_cookie("private", "1")), QStringLiteral("Cookie set"));
        // Cleared from the private window: the ordinary jar goes, its own stays.
        clear_data(private_window.get(), false, true, false);
        // Cookies may be removed after the success message, so the comparison is retried, opening
        // a fresh tab on every try.
        QTRY_COMPARE_WITH_TIMEOUT(title_in_new_tab(window.get(), show_cookies()), QStringLiteral("no cookies"), 30000);
        QCOMPARE(title_in_new_tab(private_window.get(), show_cookies()), QStringLiteral("private=1"));
        QVERIFY(!EnhancedHistoryManager().get_history()->empty());
    }

    void clear_data_with_nothing_ticked_still_reports()
    {
        OpenWindow window;
        // There must be a visit before the clear, or the last check could not show that history
        // was kept.
        QTRY_VERIFY_WITH_TIMEOUT(!EnhancedHistoryManager().get_history()->empty(), 30000);
        QCOMPARE(clear_data(window.get(), false, false, false).text, QStringLiteral("Browsing data cleared!"));
        QVERIFY(!EnhancedHistoryManager().get_history()->empty());
    }

    void switches_are_saved_by_save_only()
    {
        OpenWindow window;
        // Both switches are set to the opposite of their defaults and the dialog is closed without
        // saving. This has to come before the saving run, while the store still lacks the key.
        const PrivacyRun first = run_privacy_dialog(window.get(), [](PrivacyDialog *privacy) {
            privacy->do_not_track_box->setChecked(true);
            privacy->https_only_box->setChecked(false);
            privacy->close_button->click();
        });
        QVERIFY(!first.do_not_track && first.https_only);  // the defaults
        // Looks for the key itself, because reading a value could not tell an unsaved switch from
        // a stored default.
        QVERIFY(!stores::open(stores::settings)->contains(keys::do_not_track));

        run_privacy_dialog(window.get(), [](PrivacyDialog *privacy) {
            privacy->do_not_track_box->setChecked(true);
            privacy->https_only_box->setChecked(false);
            privacy->save_button->click();
        });
        const auto stored = stores::open(stores::settings);
        QCOMPARE(stored->value(keys::do_not_track), QVariant(true));
        QCOMPARE(stored->value(keys::https_only), QVariant(false));

        // The empty action changes nothing, so this run only reads what a new dialog loads from
        // the saved settings.
        const PrivacyRun reopened = run_privacy_dialog(window.get(), [](PrivacyDialog *) {});
        QVERIFY(reopened.do_not_track && !reopened.https_only);
    }
};

TARNEL_TEST_MAIN(PrivateBrowsingTest)
#include "tst_private_browsing.moc"
