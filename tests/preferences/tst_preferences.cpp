/*
 * Opens the real preferences dialog from a browser window and checks what it shows and what it
 * writes to the settings and theme stores. Each test prepares the stores, opens a window and hands
 * run_preferences a function that reads or changes the fields and returns the button to press. The
 * dialog's values are copied into local variables there and compared after it has closed. The
 * stores outlive a single test, so init() empties them before each one.
 */
#include "app/tarnel_browser.h"
#include "app/themes.h"
#include "preferences/preferences_dialog.h"
#include "settings/data_locations.h"
#include "settings/preference_reads.h"
#include "settings/settings_stores.h"
#include "support/modal_driver.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

using testsupport::OpenWindow;

namespace {

// Save has to write each of these keys even if the user touched nothing. The theme is missing here
// because it lives in a store of its own.
const QStringList setting_keys{keys::download_path, keys::download_ask,   keys::download_notifications,
                               keys::home_page,     keys::search_engine,  keys::custom_search,
                               keys::adblock,       keys::safe_browsing,  keys::cookies_policy,
                               keys::tab_freeze_minutes, keys::tab_sleep_minutes, keys::tab_sleep_under_pressure};

// Runs the preferences dialog of `window`, letting `act` look and change
// things, then pressing the button that `act` returns.
void run_preferences(TarnelBrowser *window, std::function<QPushButton *(PreferencesDialog *)> act)
{
    // Shows that the handler really ran. Otherwise a dialog that never opened would leave the
    // tests comparing untouched variables.
    bool ran = false;
    // Registered before show_settings(), which does not return until the dialog closes. Capturing
    // by reference works because the locals are still alive during that call.
    testsupport::when_modal_shows("PreferencesDialog", [&](QWidget *dialog) {
        auto *preferences = static_cast<PreferencesDialog *>(dialog);
        // The click on Save or Cancel closes the dialog and so lets show_settings() return.
        act(preferences)->click();
        ran = true;
    });
    window->show_settings();
    QVERIFY(ran);
}

}  // namespace

class PreferencesTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

private slots:
    // Qt Test calls this before each test function and again for each data row. The home page is
    // stored after the clearing, which would otherwise remove it.
    void init()
    {
        stores::open(stores::settings)->clear();
        stores::open(stores::themes)->clear();
        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
    }

    void a_first_start_shows_the_defaults_and_saves_every_key()
    {
        // Clears once more to drop the home page that init() has just stored, since this test
        // needs the settings of a first start.
        stores::open(stores::settings)->clear();
        OpenWindow window;
        QStringList tabs, general_groups;
        QString location, engine, cookies, theme, home;
        // Each flag starts as the opposite of what is expected, so a value that was never read
        // from the dialog fails the checks below.
        bool ask = true, notify = false, adblock = false, safe = false, pressure = false;
        QStringList tab_times;
        run_preferences(window.get(), [&](PreferencesDialog *d) {
            for (int i = 0; i < d->tabs->count(); ++i)
                tabs << d->tabs->tabText(i);
            // Looks only in the first tab, General. The titles are compared as an ordered list, so
            // reordering the groups fails the test as well.
            for (QGroupBox *box : d->tabs->widget(0)->findChildren<QGroupBox *>())
                general_groups << box->title();
            location = d->download_path_field->text();
            home = d->home_page_field->text();
            engine = d->search_engine_box->currentText();
            cookies = d->cookies_policy_box->currentText();
            theme = d->theme_box->currentText();
            ask = d->download_ask_box->isChecked();
            notify = d->download_notifications_box->isChecked();
            adblock = d->adblock_box->isChecked();
            safe = d->safe_browsing_box->isChecked();
            // The text of a spin box includes its suffix, so this checks the unit along with the
            // number, as in "5 min".
            tab_times << d->freeze_minutes_box->text() << d->sleep_minutes_box->text();
            pressure = d->sleep_under_pressure_box->isChecked();
            return d->save_button;
        });
        QCOMPARE(tabs, (QStringList{"General", "Privacy", "Appearance", "Sync"}));
        QCOMPARE(general_groups, (QStringList{"Downloads", "Home Page", "Search Engine", "Startup", "Tabs"}));
        QCOMPARE(tab_times, (QStringList{"5 min", "30 min"}));
        QVERIFY(pressure);
        QCOMPARE(location, download_folder());
        QCOMPARE(home, default_home_page());
        QCOMPARE(engine, QStringLiteral("Google"));
        QCOMPARE(cookies, QStringLiteral("Allow all cookies"));
        QCOMPARE(theme, QStringLiteral("Dark"));
        QVERIFY(!ask && notify && adblock && safe);

        const auto stored = stores::open(stores::settings);
        for (const QString &key : setting_keys)
            QVERIFY2(stored->contains(key), qPrintable(key));
        QCOMPARE(stored->value(keys::download_path), QVariant(download_folder()));
        // Checks the stored type, because toBool() would also accept the text "true" and hide a
        // value saved as a string.
        QCOMPARE(stored->value(keys::download_ask).userType(), int(QMetaType::Bool));
        QCOMPARE(stored->value(keys::adblock).userType(), int(QMetaType::Bool));
        QCOMPARE(stored->value(keys::search_engine), QVariant(QStringLiteral("Google")));
        // The box shows "Dark" but the store holds the name in lower case.
        QCOMPARE(stores::open(stores::themes)->value(keys::current_theme), QVariant(QStringLiteral("dark")));
    }

    void stored_values_are_preselected_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("cookies");
        QTest::addColumn<QString>("theme");
        // The expected texts of the boxes, in the order engine, cookies policy, theme; the test
        // picks them by that index.
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("exact matches") << "Bing" << "Block all cookies" << "blue"
                                       << QStringList{"Bing", "Block all cookies", "Blue"};
        // Case is ignored for the theme alone: "LiGhT" selects "Light", and saving then writes
        // "light".
        QTest::newRow("theme ignores case") << "Custom" << "Block third-party cookies" << "LiGhT"
                                            << QStringList{"Custom", "Block third-party cookies", "Light"};
        // The engine has to match exactly, so "bing" does not select "Bing" and the box stays on
        // its first item, "Google".
        QTest::newRow("unknown values show the first item")
            << "bing" << "allow all cookies" << "purple" << QStringList{"Google", "Allow all cookies", "Dark"};
    }

    void stored_values_are_preselected()
    {
        QFETCH(QString, engine);
        QFETCH(QString, cookies);
        QFETCH(QString, theme);
        QFETCH(QStringList, shown);
        // The values are stored before the window opens, so that both the window and its dialog
        // start from them.
        stores::open(stores::settings)->setValue(keys::search_engine, engine);
        stores::open(stores::settings)->setValue(keys::cookies_policy, cookies);
        stores::open(stores::themes)->setValue(keys::current_theme, theme);
        OpenWindow window;
        QStringList seen;
        run_preferences(window.get(), [&](PreferencesDialog *d) {
            seen << d->search_engine_box->currentText() << d->cookies_policy_box->currentText()
                 << d->theme_box->currentText();
            // Adds "0" for a box that cannot be edited. An editable one could show an unknown
            // stored text instead of a listed item.
            seen << QString::number(d->search_engine_box->isEditable());
            return d->save_button;
        });
        QCOMPARE(seen, shown + QStringList{"0"});
        // Saving stores what was shown.
        QCOMPARE(stores::open(stores::settings)->value(keys::search_engine).toString(), shown[0]);
        // An unknown theme is replaced on saving: "purple" shows as "Dark" and is stored as
        // "dark".
        QCOMPARE(stores::open(stores::themes)->value(keys::current_theme).toString(), shown[2].toLower());
    }

    void cancel_writes_nothing()
    {
        OpenWindow window;
        // Taken after the window has opened, so keys written during its start do not count as
        // changes made by the dialog.
        const QStringList before = stores::open(stores::settings)->allKeys();
        run_preferences(window.get(), [](PreferencesDialog *d) {
            d->home_page_field->setText(QStringLiteral("changed"));
            d->theme_box->setCurrentText(QStringLiteral("Blue"));
            d->adblock_box->setChecked(false);
            return d->cancel_button;
        });
        // Comparing the keys reveals added or removed entries but no changed value, so the home
        // page is checked separately.
        QCOMPARE(stores::open(stores::settings)->allKeys(), before);
        QCOMPARE(stored_home_page(), server.titled(QStringLiteral("Home")).toString());
        QVERIFY(!stores::open(stores::themes)->contains(keys::current_theme));
        // With no theme stored the window is dark, and picking Blue before cancelling must leave
        // no trace on it.
        QCOMPARE(window->styleSheet(), dark_style_sheet());
    }

    void a_saved_theme_applies_at_once_and_empty_texts_are_kept()
    {
        OpenWindow window;
        run_preferences(window.get(), [](PreferencesDialog *d) {
            d->theme_box->setCurrentText(QStringLiteral("Blue"));
            d->home_page_field->clear();
            d->download_path_field->clear();
            return d->save_button;
        });
        // The same window is checked without being reopened, so saving itself has to apply the
        // style sheet.
        QCOMPARE(window->styleSheet(), blue_style_sheet());
        QCOMPARE(stores::open(stores::themes)->value(keys::current_theme), QVariant(QStringLiteral("blue")));
        // An emptied field is stored as an empty string. Removing the key would give an invalid
        // QVariant, which does not equal this one.
        QCOMPARE(stores::open(stores::settings)->value(keys::home_page), QVariant(QString()));
        QCOMPARE(stores::open(stores::settings)->value(keys::download_path), QVariant(QString()));
    }

    void browse_fills_the_field_only_when_a_folder_is_chosen()
    {
        QTemporaryDir chosen;
        OpenWindow window;
        QString after_choice, after_cancelled_chooser, chooser_title;
        run_preferences(window.get(), [&](PreferencesDialog *d) {
            // The answer is arranged before the click, because the folder chooser is modal and
            // holds up the code that follows.
            testsupport::answer_next_file_dialog(chosen.path(), &chooser_title);
            d->browse_button->click();
            after_choice = d->download_path_field->text();

            // The second chooser is dismissed while the field already holds a folder, which shows
            // that cancelling neither clears nor replaces it.
            testsupport::when_modal_shows("QFileDialog", [](QWidget *dialog) {
                static_cast<QFileDialog *>(dialog)->reject();
            });
            d->browse_button->click();
            after_cancelled_chooser = d->download_path_field->text();
            return d->cancel_button;
        });
        QCOMPARE(chooser_title, QStringLiteral("Select Download Directory"));
        // Compared as directories, so a different spelling of the same path, such as a trailing
        // slash, does not matter.
        QCOMPARE(QDir(after_choice), QDir(chosen.path()));
        QCOMPARE(after_cancelled_chooser, after_choice);
        // Browsing only fills the field. The dialog was cancelled, so the chosen folder must not
        // reach the store.
        QVERIFY(!stores::open(stores::settings)->contains(keys::download_path));
    }
};

TARNEL_TEST_MAIN(PreferencesTest)
#include "tst_preferences.moc"
