/*
 * Drives browser windows against login pages from a local test server and checks when a login is
 * offered for saving, filled, listed or held back. What happens in the page arrives as
 * PasswordBridge signals (formFound, userActed, loginSubmitted), and fills go back through its
 * fill signal. PageLogins, found under the page, raises saveOffered; the window's password bar
 * asks the user, and the password manager keeps the answer. To show that something did not happen,
 * the tests first wait for the signal that would have caused it, then count. Signal spies must
 * therefore exist before the page is loaded.
 */
#include "app/tarnel_browser.h"
#include "settings/settings_stores.h"
#include "stores/enhanced_password_manager.h"
#include "stores/never_save_sites.h"
#include "stores/page_logins.h"
#include "stores/password_bar.h"
#include "stores/password_bridge.h"
#include "stores/saved_passwords_dialog.h"
#include "support/files.h"
#include "support/login_pages.h"
#include "support/modal_driver.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>

using testsupport::OpenWindow;
using testsupport::run_javascript;

namespace {

// In milliseconds, and only an upper limit: a wait ends as soon as its condition holds.
const int web_timeout = 30000;
// The home directory is searched for this text after a save, so it has to be a string that no
// unrelated file would contain.
const QString password = QStringLiteral("Tarnel-pw-7Q2x!");

// `element` is a JavaScript expression, not an id, so fields inside frames can be read as well. A
// script that yields no value also gives an empty string, so an empty result alone does not prove
// that the field exists.
QString value_of(QWebEngineView *view, const QString &element)
{
    return run_javascript(view->page(), element + QStringLiteral(".value")).toString();
}

// Finds a button by its exact label among those now showing. Hidden buttons are passed over, so a
// null result means that the bar does not offer that choice at the moment, and tests use it to
// check just that.
QPushButton *bar_button(TarnelBrowser *window, const QString &text)
{
    for (QPushButton *button : window->password_bar->findChildren<QPushButton *>()) {
        if (button->text() == text && button->isVisible())
            return button;
    }
    return nullptr;
}

// Counts the timer events of the objects it watches.
struct TimerEvents : QObject
{
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        // Lets the event go on to its object, so that counting does not change how the watched
        // objects behave.
        return false;
    }
};

// The watcher is set up before the load starts, so it cannot miss the end of a quick one. A failed
// QVERIFY returns from this helper only: the test is marked as failed, but its caller runs on.
void load(QWebEngineView *view, const QUrl &address)
{
    testsupport::LoadWatcher loaded(view);
    view->load(address);
    QVERIFY(loaded.wait_ok());
}

// Searches the page's descendants and gives null if there is none; callers use the result at once.
// The object outlasts a load, so a spy attached to its bridge beforehand also sees the signals of
// the next page.
PageLogins *logins_of(QWebEngineView *view)
{
    return view->page()->findChild<PageLogins *>();
}

// Loads the login page at `address` and clicks into its password field: the
// browser answers the click at once, so no fill by then means none.
void expect_no_fill_on_click(QWebEngineView *view, const QUrl &address)
{
    QSignalSpy acted(logins_of(view)->bridge(), &PasswordBridge::userActed);
    QSignalSpy fills(logins_of(view)->bridge(), &PasswordBridge::fill);
    load(view, address);
    QVERIFY(testsupport::click_element(view, "document.getElementById('pass')"));
    // Waits until the browser has heard of the click. Checking for fills sooner would pass merely
    // because nothing had arrived yet.
    QTRY_COMPARE_WITH_TIMEOUT(acted.size(), 1, web_timeout);
    QCOMPARE(fills.size(), 0);
    QCOMPARE(value_of(view, "document.getElementById('pass')"), QString());
}

}  // namespace

class SavedLoginsTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;
    // Scheme, host and port with no path or closing slash, the form under which these tests save
    // and look up logins. It can only be built once the server's port is known.
    QString origin;

private slots:
    void initTestCase()
    {
        testsupport::add_login_pages(server);
        testsupport::store_home_page(server.titled("Home"));
        origin = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    }

    // The tests share one origin, so a saved login or a "never" answer from one would change what
    // the bar offers in the next. Only the never-save list is taken out of the settings store; its
    // other values stay.
    void init()
    {
        stores::open(stores::passwords)->clear();
        stores::open(stores::settings)->remove(keys::password_never_save);
    }

    void a_submitted_login_is_offered_saved_under_its_site_and_filled_later()
    {
        {
            OpenWindow window;
            QWebEngineView *view = window->current_web_view();
            // Measured before the bar appears, to be compared once it is showing.
            const int strip_top = window->tab_widget->geometry().top();
            // The query is there to be dropped: the saved site is checked below to be the bare
            // origin.
            testsupport::sign_in(window.get(), server.url("/login?next=1"), "ann", password);
            QTRY_VERIFY_WITH_TIMEOUT(window->password_bar->isVisible(), web_timeout);
            QCOMPARE(window->password_bar->question()->text(),
                     QStringLiteral("Save password for 127.0.0.1:%1?").arg(server.port()));
            // Over the page: the tab strip stays where it was.
            QCOMPARE(window->password_bar->geometry().top(),
                     view->mapTo(window->tab_widget, QPoint(0, 0)).y());
            QCOMPARE(window->tab_widget->geometry().top(), strip_top);
            QVERIFY(bar_button(window.get(), "Never for This Site"));
            QVERIFY(bar_button(window.get(), "Not Now"));
            QTest::mouseClick(bar_button(window.get(), "Save"), Qt::LeftButton);
            QVERIFY(!window->password_bar->isVisible());

            // Read back through the manager, since the bar closing says nothing about whether the
            // login was stored.
            const PasswordLookup saved = window->password_manager->get_password(origin, "ann");
            QCOMPARE(saved.status, PasswordLookup::Status::Found);
            QCOMPARE(saved.password, password);
            // The site, not the page's address with its query.
            const auto listed = window->password_manager->list_logins();
            QVERIFY(listed);
            QCOMPARE(int(listed->size()), 1);
            // Stored addresses have a single slash after the scheme; shown_site gives the form
            // with two, which is what origin holds.
            QCOMPARE(shown_site(listed->front().url), origin);

            load(view, server.url("/login"));
            // A click in the username field is enough to have both fields filled.
            QVERIFY(testsupport::click_element(view, "document.getElementById('user')"));
            QTRY_COMPARE_WITH_TIMEOUT(value_of(view, "document.getElementById('pass')"), password, web_timeout);
            QCOMPARE(value_of(view, "document.getElementById('user')"), QStringLiteral("ann"));
            window.close_and_wait();
        }
        // Runs after the inner block has closed and destroyed the window, so anything written
        // during shutdown is searched too.
        QCOMPARE(testsupport::files_holding(QDir::homePath(), password), QStringList());
    }

    // Here the login goes out through the page's own button and script. The title is awaited
    // before the bar, so a failure shows whether the sign-in or the offer went missing.
    void a_page_that_signs_in_from_its_script_is_offered_too()
    {
        OpenWindow window;
        QWebEngineView *view = window->current_web_view();
        testsupport::LoadWatcher loaded(view);
        view->load(server.url("/script-login"));
        QVERIFY(loaded.wait_ok());
        testsupport::type_into(window.get(), "user", "ann");
        testsupport::type_into(window.get(), "pass", password);
        QVERIFY(testsupport::click_element(view, "document.getElementById('go')"));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Welcome"), web_timeout);
        QTRY_VERIFY_WITH_TIMEOUT(window->password_bar->isVisible(), web_timeout);
        QTest::mouseClick(bar_button(window.get(), "Save"), Qt::LeftButton);
        QCOMPARE(window->password_manager->get_password(origin, "ann").password, password);
    }

    void a_changed_password_is_asked_about_once()
    {
        OpenWindow window;
        // With ann already stored under another password, the submission below must lead to the
        // update question instead of the save one.
        QVERIFY(window->password_manager->save_password(origin, "ann", "old password"));
        // The form is filled with the old one; the user types the new one.
        QWebEngineView *view = window->current_web_view();
        load(view, server.url("/login"));
        QVERIFY(testsupport::click_element(view, "document.getElementById('pass')"));
        // The old password has to be in the field before typing starts, or a late fill could
        // overwrite what was typed.
        QTRY_COMPARE_WITH_TIMEOUT(value_of(view, "document.getElementById('pass')"), QStringLiteral("old password"),
                                  web_timeout);
        testsupport::type_login(window.get(), "ann", password);
        QTRY_VERIFY_WITH_TIMEOUT(window->password_bar->isVisible(), web_timeout);
        QCOMPARE(window->password_bar->question()->text(),
                 QStringLiteral("Update saved password for 127.0.0.1:%1?").arg(server.port()));
        // The update question comes without the buttons that belong to a first save.
        QVERIFY(!bar_button(window.get(), "Save"));
        QVERIFY(!bar_button(window.get(), "Never for This Site"));
        // Until Update is clicked the stored password must remain the old one.
        QCOMPARE(window->password_manager->get_password(origin, "ann").password, QStringLiteral("old password"));
        QTest::mouseClick(bar_button(window.get(), "Update"), Qt::LeftButton);
        QVERIFY(!window->password_bar->isVisible());
        QCOMPARE(window->password_manager->get_password(origin, "ann").password, password);
    }

    void two_saved_users_are_offered_to_choose_from()
    {
        OpenWindow window;
        QVERIFY(window->password_manager->save_password(origin, "ann", "ann's password"));
        // The underscore is deliberate: cut at the last one, as get_saved_logins does, this login
        // would show as user "smith". The bar has to offer the whole name.
        QVERIFY(window->password_manager->save_password(origin, "bob_smith", "bob's password"));
        QWebEngineView *view = window->current_web_view();
        view->load(server.url("/login"));
        // No click in the page is needed here: with several logins to choose from, the bar comes
        // up for the loaded form by itself.
        QTRY_VERIFY_WITH_TIMEOUT(window->password_bar->isVisible(), web_timeout);
        QCOMPARE(window->password_bar->question()->text(), QStringLiteral("Fill a saved login for 127.0.0.1:%1:").arg(server.port()));
        auto *names = window->password_bar->findChild<QComboBox *>();
        QVERIFY(names);
        QCOMPARE(names->count(), 2);
        // Compared as sets because the order of the names does not matter. The count is checked
        // separately, since a set would hide a duplicate.
        QCOMPARE(QSet<QString>({names->itemText(0), names->itemText(1)}), QSet<QString>({"ann", "bob_smith"}));
        // Nothing is filled before the user chooses.
        QCOMPARE(value_of(view, "document.getElementById('pass')"), QString());
        names->setCurrentIndex(names->findText("bob_smith"));
        QTest::mouseClick(bar_button(window.get(), "Fill"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(value_of(view, "document.getElementById('pass')"), QStringLiteral("bob's password"),
                                  web_timeout);
        QCOMPARE(value_of(view, "document.getElementById('user')"), QStringLiteral("bob_smith"));
    }

    // A frame of the page's own site is filled; one of another site, or a
    // field the user cannot see, never is.
    void only_visible_fields_of_the_exact_site_are_filled()
    {
        OpenWindow window;
        QVERIFY(window->password_manager->save_password(origin, "ann", password));
        QWebEngineView *view = window->current_web_view();
        // The page is told the server's port so that it can address its frame on the other site.
        load(view, server.url(QStringLiteral("/framed?other=%1").arg(server.port())));
        // contentDocument can be reached only in a frame of the same origin, so this expression
        // works for the page's own frame and not for the other one.
        const QString own_frame = "document.getElementById('own').contentDocument.getElementById('pass')";
        QTRY_VERIFY_WITH_TIMEOUT(testsupport::click_element(view, own_frame), web_timeout);
        QTRY_COMPARE_WITH_TIMEOUT(value_of(view, own_frame), password, web_timeout);
        // Checked after the own frame has been filled, when a fill is known to have come through.
        // Each name is a differently hidden form on the page.
        for (const char *hidden : {"none", "invisible", "offscreen", "tiny"}) {
            QCOMPARE(value_of(view, QStringLiteral("document.getElementById('%1').querySelector('input[type=password]')")
                                        .arg(hidden)),
                     QString());
        }
        // The other site's frame tells what its field holds when asked.
        run_javascript(view->page(), "window.reported = null; document.getElementById('other').contentWindow"
                                     ".postMessage('report', '*')");
        // The page's script may not read a frame of another origin, so the frame is asked by
        // message and its answer lands in window.reported. Both values empty means that neither
        // field was filled.
        QTRY_COMPARE_WITH_TIMEOUT(run_javascript(view->page(), "window.reported").toString(),
                                  QStringLiteral("pass=;user="), web_timeout);
    }

    void a_login_saved_for_https_is_not_filled_on_http()
    {
        OpenWindow window;
        // Host and port are those of the test page and only the scheme differs, so nothing else
        // can be the reason for not filling.
        QVERIFY(window->password_manager->save_password(QStringLiteral("https://127.0.0.1:%1").arg(server.port()), "ann",
                                                        password));
        expect_no_fill_on_click(window->current_web_view(), server.url("/login"));
    }

    // Before the user acts, the page's own script finds its fields empty;
    // after, a saved login goes only into a form the user sees.
    void a_login_fills_only_when_the_user_acts_in_a_form_they_see()
    {
        OpenWindow window;
        QVERIFY(window->password_manager->save_password(origin, "ann", password));
        QWebEngineView *view = window->current_web_view();
        QSignalSpy acted(logins_of(view)->bridge(), &PasswordBridge::userActed);
        QSignalSpy fills(logins_of(view)->bridge(), &PasswordBridge::fill);
        load(view, server.url("/unseen-logins"));
        // Null means that the page's script has not looked yet. Once it has, an empty string shows
        // that it found nothing in the fields.
        QTRY_VERIFY_WITH_TIMEOUT(!run_javascript(view->page(), "window.readByPage").isNull(), web_timeout);
        QCOMPARE(run_javascript(view->page(), "window.readByPage").toString(), QString());
        QCOMPARE(fills.size(), 0);

        // The user's key press lands in each form the page put focus in.
        QApplication::setActiveWindow(window.get());
        const QStringList unseen{"clipped", "covered", "faint", "below"};
        for (const QString &form : unseen) {
            // Without preventScroll, focusing would scroll the field into view, and the form below
            // the visible area would no longer be unseen.
            run_javascript(view->page(), QStringLiteral("document.querySelector('#%1 input[type=password]')"
                                                        ".focus({preventScroll: true})").arg(form));
            // Shift counts as a user action but types no character, so the fields stay empty. The
            // press goes to the focus proxy, the widget inside the view that receives its input.
            QTest::keyClick(view->focusProxy(), Qt::Key_Shift);
            // Expects 1, 2, 3, then 4 actions. Waiting for each one before moving the focus ties
            // every key press to its own form.
            QTRY_COMPARE_WITH_TIMEOUT(acted.size(), unseen.indexOf(form) + 1, web_timeout);
        }
        // The browser does send a login for each of these presses; it is on the page's side that
        // it must be kept out of fields the user cannot see.
        QCOMPARE(fills.size(), unseen.size());

        // The visible form is filled after every fill sent before it reached
        // the page: none of those went into a field.
        QVERIFY(testsupport::click_element(view, "document.getElementById('user')"));
        QTRY_COMPARE_WITH_TIMEOUT(value_of(view, "document.getElementById('pass')"), password, web_timeout);
        // Gathers the contents of the page's password fields. If it equals the one password, the
        // visible form was filled and the others added nothing.
        QCOMPARE(run_javascript(view->page(), "allPasswords()").toString(), password);
    }

    void a_form_the_page_sends_from_its_script_is_offered()
    {
        OpenWindow window;
        QWebEngineView *view = window->current_web_view();
        load(view, server.url("/scripted-submit"));
        // The test types nothing: the username and password come from the page's own script, and
        // the click only sets it off.
        QVERIFY(testsupport::click_element(view, "document.getElementById('go')"));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Welcome"), web_timeout);
        QTRY_VERIFY_WITH_TIMEOUT(window->password_bar->isVisible(), web_timeout);
        QTest::mouseClick(bar_button(window.get(), "Save"), Qt::LeftButton);
        QCOMPARE(window->password_manager->get_password(origin, "page-user").password,
                 QStringLiteral("page-chosen-pw"));
    }

    void a_value_moved_from_another_login_is_unreadable_and_never_filled()
    {
        OpenWindow window;
        EnhancedPasswordManager *manager = window->password_manager.get();
        QVERIFY(manager->save_password("https://bank.test", "ann", "bank secret"));
        const auto store = stores::open(stores::passwords);
        store->setValue(QString(origin).replace("//", "/") + "_ann", store->value("https:/bank.test_ann"));

        expect_no_fill_on_click(window->current_web_view(), server.url("/login"));

        QVERIFY(testsupport::trigger_menu_entry(window.get(), "Settings", "Saved Passwords…"));
        auto *dialog = window->findChild<SavedPasswordsDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QTableWidget *table = dialog->table();
        QCOMPARE(table->rowCount(), 2);
        // The row order is not assumed: the moved entry is found by its site, and with two rows
        // the other one is 1 - moved.
        const int moved = table->item(0, 0)->text() == origin ? 0 : 1;
        QVERIFY2(table->item(moved, 2)->text().startsWith("(cannot be read"), qPrintable(table->item(moved, 2)->text()));
        // The original entry stays readable, so the notice belongs to the moved value and not to
        // the store as a whole.
        QVERIFY(!table->item(1 - moved, 2)->text().startsWith("(cannot be read"));
        dialog->close();
    }

    void the_page_cannot_reach_the_channel_or_fake_a_submission()
    {
        OpenWindow window;
        QWebEngineView *view = window->current_web_view();
        QSignalSpy submitted(logins_of(view)->bridge(), &PasswordBridge::loginSubmitted);
        QSignalSpy forms(logins_of(view)->bridge(), &PasswordBridge::formFound);
        view->load(server.url("/login"));
        // A found form proves that the browser's script is already running in this page. The names
        // checked next are then undefined because the page cannot see them, not because nothing
        // has loaded.
        QTRY_COMPARE_WITH_TIMEOUT(forms.size(), 1, web_timeout);
        QCOMPARE(run_javascript(view->page(), "typeof qt + ' ' + typeof QWebChannel + ' ' + typeof tarnelLoginForms")
                     .toString(),
                 QStringLiteral("undefined undefined undefined"));
        // A made-up submit event is the page's, not the user's.
        run_javascript(view->page(), "document.getElementById('pass').value = 'made up';"
                                     "document.forms[0].dispatchEvent(new Event('submit', {cancelable: true}))");
        // A real login follows the made-up one. Had the fake event been accepted, it would have
        // been counted first, with "made up" as its password.
        testsupport::type_login(window.get(), "ann", password);
        QTRY_COMPARE_WITH_TIMEOUT(submitted.size(), 1, web_timeout);
        // The third argument of loginSubmitted is the password.
        QCOMPARE(submitted.at(0).at(2).toString(), password);
    }

    // An open channel must cost nothing while nothing is said: no timer of
    // its own ticking in the browser for every page.
    void an_idle_page_channel_wakes_nothing()
    {
        OpenWindow window;
        QWebEngineView *view = window->current_web_view();
        QSignalSpy forms(logins_of(view)->bridge(), &PasswordBridge::formFound);
        view->load(server.url("/login"));
        QTRY_COMPARE_WITH_TIMEOUT(forms.size(), 1, web_timeout);  // the channel is up
        TimerEvents timers;
        // Watches the objects below the channel at any depth, from the moment the channel is up,
        // so timers used while connecting are not counted.
        for (QObject *part : view->page()->webChannel()->findChildren<QObject *>())
            part->installEventFilter(&timers);
        // Keeps the event loop running for 1.5 seconds; a repeating timer with a shorter interval
        // would fire at least once in that time.
        QTest::qWait(1500);
        QCOMPARE(timers.count, 0);
    }

    void never_for_this_site_is_remembered()
    {
        OpenWindow window;
        QWebEngineView *view = window->current_web_view();
        QSignalSpy submitted(logins_of(view)->bridge(), &PasswordBridge::loginSubmitted);
        // Counts the offers themselves, since a look at the bar could come before it had time to
        // appear.
        QSignalSpy offered(logins_of(view), &PageLogins::saveOffered);
        testsupport::sign_in(window.get(), server.url("/login"), "ann", password);
        QTRY_VERIFY_WITH_TIMEOUT(window->password_bar->isVisible(), web_timeout);
        QTest::mouseClick(bar_button(window.get(), "Never for This Site"), Qt::LeftButton);
        QVERIFY(!window->password_bar->isVisible());
        // The answer is stored as the site's origin, without the path of the login page.
        QCOMPARE(stores::open(stores::settings)->value(keys::password_never_save).toStringList(), QStringList{origin});

        // Another username, to show that the refusal covers the site and not just the login it was
        // given for.
        testsupport::sign_in(window.get(), server.url("/login"), "bob", password);
        // A submission is answered at once: no offer by then means none.
        QTRY_COMPARE_WITH_TIMEOUT(submitted.size(), 2, web_timeout);
        // The one offer is that of the first sign-in; the second submission added none.
        QCOMPARE(offered.size(), 1);
        QVERIFY(window->password_manager->list_logins()->empty());

        // The Saved Passwords window lists the site and takes it off the list.
        QVERIFY(testsupport::trigger_menu_entry(window.get(), "Settings", "Saved Passwords…"));
        auto *dialog = window->findChild<SavedPasswordsDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QListWidget *never = dialog->never_sites();
        QVERIFY(never->isVisible());
        QCOMPARE(never->count(), 1);
        QCOMPARE(never->item(0)->text(), origin);
        // Nothing is selected yet, so there is nothing to remove; the click on the row below is
        // what makes the button usable.
        QVERIFY(!dialog->remove_never_button()->isEnabled());
        // Item views take mouse events on their viewport, and visualItemRect gives its rectangle
        // in the viewport's coordinates.
        QTest::mouseClick(never->viewport(), Qt::LeftButton, {}, never->visualItemRect(never->item(0)).center());
        QTest::mouseClick(dialog->remove_never_button(), Qt::LeftButton);
        QCOMPARE(never->count(), 0);
        QVERIFY(!never->isVisible());
        // Asks the stored list as well, because an emptied widget would not prove that the site
        // was taken off it.
        QVERIFY(!is_never_save_site(origin));
        dialog->close();
    }

    void a_private_window_never_offers()
    {
        // The argument makes this a private window.
        OpenWindow window(true);
        QWebEngineView *view = window->current_web_view();
        QSignalSpy submitted(logins_of(view)->bridge(), &PasswordBridge::loginSubmitted);
        QSignalSpy offered(logins_of(view), &PageLogins::saveOffered);
        testsupport::sign_in(window.get(), server.url("/login"), "ann", password);
        // The submission is still reported in a private window, so the missing offer is a decision
        // taken after it and not a lost signal.
        QTRY_COMPARE_WITH_TIMEOUT(submitted.size(), 1, web_timeout);
        QCOMPARE(offered.size(), 0);
        QVERIFY(!window->password_bar->isVisible());
    }

    void the_list_filters_reveals_one_row_and_deletes()
    {
        OpenWindow window;
        EnhancedPasswordManager *manager = window->password_manager.get();
        QVERIFY(manager->save_password("https://mail.example", "ann", "mail secret"));
        QVERIFY(manager->save_password("https://shop.example", "ann", "shop secret"));
        QVERIFY(manager->save_password("https://bank.test", "bob", "bank secret"));
        QVERIFY(testsupport::trigger_menu_entry(window.get(), "Settings", "Saved Passwords…"));
        auto *dialog = window->findChild<SavedPasswordsDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QTableWidget *table = dialog->table();
        QCOMPARE(table->rowCount(), 3);
        QVERIFY(!dialog->message()->isVisible());
        // Passwords stay masked until they are revealed; every test password contains the word
        // "secret", so one search covers all rows.
        for (int row = 0; row < 3; ++row)
            QVERIFY(!table->item(row, 2)->text().contains("secret"));

        // Matches the mail and shop sites but not bank.test, leaving two of the three rows.
        QTest::keyClicks(dialog->filter(), ".example");
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("https://mail.example"));

        // Row numbers now refer to the filtered table, where row 1 is shop.example. Reveal must
        // act on the row shown there and not on the one that had this number before.
        table->selectRow(1);
        QTest::mouseClick(dialog->reveal_button(), Qt::LeftButton);
        QCOMPARE(table->item(1, 2)->text(), QStringLiteral("shop secret"));
        QVERIFY(!table->item(0, 2)->text().contains("secret"));
        // Revealing another row must also mask the one revealed before, so at most one password is
        // on show.
        table->selectRow(0);
        QTest::mouseClick(dialog->reveal_button(), Qt::LeftButton);
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("mail secret"));
        QVERIFY(!table->item(1, 2)->text().contains("secret"));

        // Nothing goes before the user confirms.
        testsupport::SeenMessage asked;
        // Set up before the click, because the message box is modal and the click does not return
        // until it has been answered.
        testsupport::answer_next_message_box(&asked, QMessageBox::No);
        QTest::mouseClick(dialog->delete_button(), Qt::LeftButton);
        QVERIFY(asked.shown);
        QCOMPARE(asked.text, QStringLiteral("Delete the saved password of ann for https://mail.example?"));
        QCOMPARE(table->rowCount(), 2);
        // The selection is still on row 0 after the No, so the second click asks about the same
        // login.
        testsupport::answer_next_message_box(&asked, QMessageBox::Yes);
        QTest::mouseClick(dialog->delete_button(), Qt::LeftButton);
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(manager->get_password("https://mail.example", "ann").status, PasswordLookup::Status::Absent);
        // The same username at another site must survive: a deletion goes by site and user
        // together.
        QCOMPARE(manager->get_password("https://shop.example", "ann").password, QStringLiteral("shop secret"));
        dialog->close();
    }
};

TARNEL_TEST_MAIN(SavedLoginsTest)
#include "tst_saved_logins.moc"
