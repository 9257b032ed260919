/*
 * Runs the browser with no reachable session bus and checks both halves of saved logins: signing
 * in on a page, and the list of stored entries. initTestCase breaks the bus address and fills the
 * server with pages before either test opens a window. The first test signs in and follows the
 * page's login objects through signal spies; the second writes an entry straight into the store
 * and opens the dialog from the menu.
 */
#include "app/tarnel_browser.h"
#include "settings/settings_stores.h"
#include "stores/page_logins.h"
#include "stores/password_bar.h"
#include "stores/password_bridge.h"
#include "stores/saved_passwords_dialog.h"
#include "stores/secret_box.h"
#include "support/login_pages.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTableWidget>
#include <QWebEngineView>

using testsupport::OpenWindow;

// Without a keyring nothing can be kept safely: the browser neither offers to
// save a login nor lists saved ones, and says why.
class SavedLoginsWithoutKeyringTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

private slots:
    void initTestCase()
    {
        // The session bus is looked up at first use, which comes after this.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarnel-test-bus");
        testsupport::add_login_pages(server);
        testsupport::store_home_page(server.titled("Home"));
    }

    void a_submitted_login_is_not_offered()
    {
        OpenWindow window;
        QWebEngineView *view = window->current_web_view();
        auto *logins = view->page()->findChild<PageLogins *>();
        // Both spies must exist before the sign-in, since a spy records only what is emitted after
        // it is made.
        QSignalSpy submitted(logins->bridge(), &PasswordBridge::loginSubmitted);
        QSignalSpy offered(logins, &PageLogins::saveOffered);
        testsupport::sign_in(window.get(), server.url("/login"), "ann", "a password");
        // A submission is answered at once: no offer by then means none.
        QTRY_COMPARE_WITH_TIMEOUT(submitted.size(), 1, 30000);
        QCOMPARE(offered.size(), 0);
        QVERIFY(!window->password_bar->isVisible());
        QVERIFY(stores::open(stores::passwords)->allKeys().isEmpty());
    }

    // Qt Test runs the slots in the order they are declared, so the entry written here cannot
    // disturb the check above that the store is empty.
    void the_list_says_why_it_shows_nothing()
    {
        // With an entry in the store, the zero rows checked below cannot be put down to there
        // being nothing to list.
        stores::open(stores::passwords)->setValue("https:/mail.example_ann",
                                                  secret_box::seal("secret", secret_box::new_key(), "https:/mail.example_ann"));
        OpenWindow window;
        QVERIFY(testsupport::trigger_menu_entry(window.get(), "Settings", "Saved Passwords…"));
        auto *dialog = window->findChild<SavedPasswordsDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(dialog->message()->isVisible());
        QVERIFY2(dialog->message()->text().startsWith("Saved passwords cannot be used: "),
                 qPrintable(dialog->message()->text()));
        QCOMPARE(dialog->table()->rowCount(), 0);
        QVERIFY(!dialog->table()->isEnabled());
        dialog->close();
    }
};

TARNEL_TEST_MAIN(SavedLoginsWithoutKeyringTest)
#include "tst_saved_logins_without_keyring.moc"
