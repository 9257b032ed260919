// Sync as a person sets it up: the Preferences' "Sync" page, and another
// machine's tabs in the History menu.
#include "app/tarnel_browser.h"
#include "preferences/preferences_dialog.h"
#include "preferences/sync_view.h"
#include "stores/enhanced_bookmarks_manager.h"
#include "support/memory_records.h"
#include "support/modal_driver.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/webdav_server.h"
#include "sync/sync_engine.h"
#include "sync/sync_service.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QWebEngineView>
#include <QtTest>

using testsupport::OpenWindow;
using testsupport::WebDavServer;

namespace {

// Used by the laptop's engine and typed into the dialog; with different passphrases the two could
// not read each other's files.
const QString passphrase = QStringLiteral("shared by both machines");

// Replaces the field's text through mouse and key events, so the dialog sees what a person's
// typing would give it. Selecting all and deleting first clears whatever the field already held.
void type_into(QLineEdit *field, const QString &text)
{
    QTest::mouseClick(field, Qt::LeftButton);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

}  // namespace

// Plays two machines in one process. The laptop is a bare SyncEngine over records in memory; the
// desk is the actual window with its preferences dialog and SyncService. They meet only through
// the WebDAV server.
class SyncInWindowTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer pages;
    WebDavServer dav;

private slots:
    void set_up_by_clicks_and_another_machines_tabs_open_here()
    {
        QVERIFY(dav.started());
        const QUrl remote_page = pages.titled(QStringLiteral("Left Open on the Laptop"));
        testsupport::MemoryRecords laptop;  // another machine: its open tabs, and what it is sent
        // One record holds all the tabs, as pairs of address and title. "Remote Page" differs from
        // the title the page itself has, so the test can tell the synced menu text from the title
        // of the loaded page.
        laptop.held.push_back({sync_kinds::tabs, QString(),
                               QJsonObject{{QStringLiteral("tabs"),
                                            QJsonArray{QJsonArray{remote_page.toString(), QStringLiteral("Remote Page")}}}}});
        QTemporaryDir laptop_home;
        SyncEngine laptop_sync(laptop, laptop_home.filePath(QStringLiteral("state")));
        // The folder, user, password and passphrase are the ones typed into the dialog later,
        // which makes the two machines one account.
        SyncAccount laptop_account{dav.url(QStringLiteral("browser/")), WebDavServer::user, WebDavServer::password,
                                   passphrase, QStringLiteral("00000000000000aa"), QStringLiteral("Laptop"), {}, 90};
        // Runs before the window syncs, so the laptop's tab already lies on the server for the
        // window's first sync to find.
        const SyncOutcome sent = laptop_sync.run(laptop_account);
        QVERIFY2(sent.ok, qPrintable(sent.problem));

        EnhancedBookmarksManager().add_bookmark(QStringLiteral("https://from-window.tarnel.test/"),
                                                QStringLiteral("From the Window"));
        OpenWindow window;
        // A failed check inside the lambda returns from the lambda only. The text is carried out
        // here and checked again after the dialog, so a handler that stopped early or did not run
        // leaves it empty and fails the test.
        QString state;
        // Set up before the shortcut is pressed, since the dialog has to be driven while it is
        // open.
        testsupport::when_modal_shows("PreferencesDialog", [&](QWidget *dialog) {
            auto *preferences = static_cast<PreferencesDialog *>(dialog);
            QTabBar *bar = preferences->tabs->tabBar();
            const int sync_tab = preferences->tabs->count() - 1;
            QCOMPARE(preferences->tabs->tabText(sync_tab), QStringLiteral("Sync"));
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(sync_tab).center());
            auto *view = preferences->findChild<SyncView *>();
            QVERIFY(view && view->isVisible());
            QCOMPARE(view->state_label->text(), QStringLiteral("Sync is off"));
            type_into(view->server_field, dav.url(QStringLiteral("browser/")).toString());
            type_into(view->user_field, WebDavServer::user);
            type_into(view->password_field, WebDavServer::password);
            type_into(view->passphrase_field, passphrase);
            type_into(view->machine_field, QStringLiteral("Desk"));
            QTest::mouseClick(view->sync_now_button, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(view->state_label->text().startsWith(QLatin1String("Last synced")), 60000);
            state = view->state_label->text();
            // Cancel only closes the dialog: the sync set up in it stays on, and the History menu
            // checks below depend on that.
            QTest::mouseClick(preferences->cancel_button, Qt::LeftButton);
        });
        testsupport::press(window.get(), Qt::Key_Comma, Qt::ControlModifier);
        QVERIFY2(state.startsWith(QLatin1String("Last synced")), qPrintable(state));

        // The laptop gets the window's bookmark; the window shows the laptop's tab.
        const SyncOutcome received = laptop_sync.run(laptop_account);
        QVERIFY2(received.ok, qPrintable(received.problem));
        const auto bookmark = std::find_if(laptop.held.begin(), laptop.held.end(), [](const LocalRecord &record) {
            return record.kind == sync_kinds::bookmark && record.key == QLatin1String("https://from-window.tarnel.test/");
        });
        QVERIFY(bookmark != laptop.held.end());
        QCOMPARE(bookmark->values.value(QStringLiteral("title")).toString(), QStringLiteral("From the Window"));
        // The desk's own tabs reach the laptop under the name typed into the machine field.
        QCOMPARE(received.remote_tabs.at(0).machine_name, QStringLiteral("Desk"));

        QMenu *history = nullptr;
        for (QAction *entry : window->menuBar()->actions()) {
            if (entry->text() == QLatin1String("History"))
                history = entry->menu();
        }
        QVERIFY(history);
        QAction *from_laptop = nullptr;
        // The lambda is evaluated anew at each try, because the entry may appear only after the
        // sync has ended. It sets from_laptop as a side effect for the lines below.
        QTRY_VERIFY([&] {
            for (QAction *entry : history->actions()) {
                if (entry->text() == QLatin1String("Tabs from Laptop"))
                    from_laptop = entry;
            }
            return from_laptop != nullptr;
        }());
        const QList<QAction *> tabs = from_laptop->menu()->actions();
        QCOMPARE(tabs.size(), 1);
        QCOMPARE(tabs[0]->text(), QStringLiteral("Remote Page"));
        const int before = window->tab_views().size();
        tabs[0]->trigger();
        // The new tab is counted first and its title awaited after, as the title comes only once
        // the page has loaded.
        QTRY_COMPARE(window->tab_views().size(), before + 1);
        QTRY_COMPARE(window->current_web_view()->title(), QStringLiteral("Left Open on the Laptop"));

        // Stopped, the menu empties and nothing more is sent.
        SyncService::instance().stop_syncing();
        // A hidden entry counts as gone, so the actions themselves may stay in the menu.
        QTRY_VERIFY([&] {
            for (QAction *entry : history->actions()) {
                if (entry->text().startsWith(QLatin1String("Tabs from")) && entry->isVisible())
                    return false;
            }
            return true;
        }());
    }
};

TARNEL_TEST_MAIN(SyncInWindowTest)
#include "tst_sync_in_window.moc"
