/*
 * Drives the import from the user's side, with mouse clicks in a browser window: the menu entry,
 * the offer at a first start, and the HTML export and import of the bookmarks window. Profiles
 * come from profile_of() and are written to the home folder, which init() clears along with the
 * bookmarks. Modal dialogs block the call that opens them, so tests register their handlers and
 * message answers first, then trigger the dialog, and afterwards check what the handlers recorded.
 */
#include "app/tarnel_browser.h"
#include "importing/import_dialog.h"
#include "importing/import_offer.h"
#include "settings/settings_stores.h"
#include "stores/bookmarks_window.h"
#include "stores/enhanced_bookmarks_manager.h"
#include "stores/enhanced_history_manager.h"
#include "stores/suggestion_index.h"
#include "support/modal_driver.h"
#include "support/open_window.h"
#include "support/other_browsers.h"
#include "support/test_main.h"
#include "support/test_server.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QWebEngineView>

using namespace testsupport;

namespace {

constexpr int web_timeout = 30000;

// For "fox" this gives two bookmarks, "fox home" in Daily and "fox tools" in no folder, and one
// history address. The expected "2 bookmarks, 1 history entry" comes from here, and the site name
// in addresses and titles tells which profile an entry came from.
OtherProfile profile_of(const QString &site)
{
    return {{{QStringLiteral("https://%1.example/").arg(site), QStringLiteral("%1 home").arg(site),
              {QStringLiteral("Daily")}, {}, 1700000000},
             {QStringLiteral("https://%1.example/tools").arg(site), QStringLiteral("%1 tools").arg(site), {}, {},
              1700000000}},
            {{QStringLiteral("https://%1.example/").arg(site), QStringLiteral("%1 home").arg(site), {1700000000}}}};
}

void click_row(QListWidget *list, int row)
{
    // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not to
    // the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// Reads top-level rows only. A nested folder such as Work/Projects is one row, and bookmarks
// without a folder stand under an empty label.
QStringList folder_labels(const QTreeWidget *tree)
{
    QStringList labels;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        labels << tree->topLevelItem(i)->text(0);
    return labels;
}

}  // namespace

class MovingInTest : public QObject
{
    Q_OBJECT

    TestServer server;

    // A window as at a first start: nothing in the history yet.
    static std::unique_ptr<OpenWindow> first_start_window()
    {
        // The history is cleared before the window exists, since the offer is only made while the
        // stores are empty. Bookmarks are left to init().
        if (!EnhancedHistoryManager().clear_history())
            qWarning() << "the history could not be cleared";
        return std::make_unique<OpenWindow>();
    }

    static ImportOffer *offer_of(const OpenWindow &window)
    {
        return window->findChild<ImportOffer *>();
    }

private slots:
    void initTestCase() { store_home_page(server.titled(QStringLiteral("Home"))); }

    void init()
    {
        stores::open(stores::bookmarks)->clear();
        QDir(QDir::home().filePath(".mozilla")).removeRecursively();
        QDir(QDir::home().filePath(".config/chromium")).removeRecursively();
    }

    void the_menu_entry_lists_the_profiles_and_brings_over_what_is_ticked()
    {
        write_firefox_profile(QDir::homePath(), QStringLiteral("alice"), profile_of("fox"));
        write_chromium_profile(QDir::homePath(), QStringLiteral("Person 1"), profile_of("chrome"));
        OpenWindow window;
        QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("Home"), web_timeout);

        QStringList rows;
        int first_selected = -1;
        SeenMessage finished;
        when_modal_shows("ImportDialog", [&](QWidget *shown) {
            auto *dialog = static_cast<ImportDialog *>(shown);
            // The counts are filled in after the dialog is up, so the second row is waited for
            // before the texts are read.
            QTRY_VERIFY(dialog->profile_list->item(1)->text().contains("history entry"));
            for (int row = 0; row < dialog->profile_list->count(); ++row)
                rows << dialog->profile_list->item(row)->text();
            first_selected = dialog->profile_list->currentRow();
            QVERIFY(dialog->bookmarks_box->isChecked() && dialog->history_box->isChecked());
            // Row 0 is selected at first, so clicking row 1 picks the Chromium profile. Both boxes
            // start out ticked, and the click on the history box unticks it.
            click_row(dialog->profile_list, 1);
            // On the box itself: the widget is wider than its box and label.
            QTest::mouseClick(dialog->history_box, Qt::LeftButton, {}, QPoint(8, dialog->history_box->height() / 2));
            accept_next_message_box(&finished);
            QTest::mouseClick(dialog->import_button, Qt::LeftButton);
        });
        QVERIFY(trigger_menu_entry(window.get(), "File", "Import from Another Browser…"));
        QCOMPARE(rows, (QStringList{"Firefox — alice\n2 bookmarks, 1 history entry",
                                    "Chromium — Person 1\n2 bookmarks, 1 history entry"}));
        QCOMPARE(first_selected, 0);

        QTRY_VERIFY_WITH_TIMEOUT(finished.shown, web_timeout);
        QCOMPARE(finished.title, QStringLiteral("Import finished"));
        QCOMPARE(finished.text, QStringLiteral("Bookmarks: 2 bookmarks imported."));
        const QVariantList records = window->bookmarks_manager->get_bookmarks();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].toMap().value("url").toString(), QStringLiteral("https://chrome.example/"));
        QCOMPARE(records[0].toMap().value("folder").toString(), QStringLiteral("Bookmarks bar/Daily"));
        QCOMPARE(int(EnhancedHistoryManager().search_history(QStringLiteral(".example/"))->size()), 0);
        // The address bar suggests what came over.
        QTRY_VERIFY(!shared_suggestions().query(QStringLiteral("chrome tools"), QDateTime::currentDateTimeUtc()).empty());
    }

    void a_first_start_offers_the_import_until_it_is_taken_or_dismissed_data()
    {
        QTest::addColumn<bool>("take");
        QTest::newRow("dismissed") << false;
        QTest::newRow("taken") << true;
    }

    void a_first_start_offers_the_import_until_it_is_taken_or_dismissed()
    {
        QFETCH(bool, take);
        // The answer to the offer is remembered in the settings and would carry over from the
        // previous row, so it is forgotten first.
        stores::open(stores::settings)->remove(keys::import_offer_dismissed);
        write_firefox_profile(QDir::homePath(), QStringLiteral("alice"), profile_of("fox"));
        {
            const auto window = first_start_window();
            QTRY_VERIFY(offer_of(*window) && offer_of(*window)->isVisible());
            ImportOffer *offer = offer_of(*window);
            QVERIFY(offer->text->text().contains("from Firefox"));
            bool dialog_shown = false;
            // Registered in the dismissed row too, where it has to stay unused: dialog_shown must
            // equal take. The dialog is canceled, so pressing the import button alone counts as
            // having taken the offer.
            when_modal_shows("ImportDialog", [&](QWidget *dialog) {
                dialog_shown = true;
                static_cast<ImportDialog *>(dialog)->cancel_button->click();
            });
            QTest::mouseClick(take ? offer->import_button : offer->dismiss_button, Qt::LeftButton);
            QTRY_VERIFY(!offer_of(*window));
            QCOMPARE(dialog_shown, take);
        }
        QVERIFY(!offer_of(*first_start_window()));
        // Not for stores that hold something, nor for private windows.
        stores::open(stores::settings)->remove(keys::import_offer_dismissed);
        // With the answer forgotten again, this check and the one after the added bookmark cannot
        // pass merely because the offer was answered before.
        QVERIFY(!offer_of(OpenWindow(true)));
        EnhancedBookmarksManager().add_bookmark("https://mine.example/", "Mine");
        const auto window = first_start_window();
        QTRY_VERIFY(!offer_of(*window));
    }

    void without_another_browser_the_entry_says_so()
    {
        OpenWindow window;
        SeenMessage seen;
        // init() removed the profile folders and this test writes none, so the entry leads to a
        // message and not to the dialog.
        accept_next_message_box(&seen);
        QVERIFY(trigger_menu_entry(window.get(), "File", "Import from Another Browser…"));
        QTRY_VERIFY(seen.shown);
        QVERIFY2(seen.text.startsWith("No other browser's profile was found"), qPrintable(seen.text));
    }

    void the_bookmarks_window_exports_and_imports_the_html_file()
    {
        OpenWindow window;
        window->bookmarks_manager->add_bookmark("https://a.example/", "A & B", "Work/Projects", "x, y");
        window->bookmarks_manager->add_bookmark("https://c.example/", "C");
        const QString exported = QDir::home().filePath("exported.html");
        SeenMessage written, imported;
        QStringList folders_after_import;
        when_modal_shows("BookmarksWindow", [&](QWidget *shown) {
            auto *bookmarks = static_cast<BookmarksWindow *>(shown);
            answer_next_file_dialog(exported);
            accept_next_message_box(&written);
            QTest::mouseClick(bookmarks->export_html_button, Qt::LeftButton);

            // Only one of the two exported bookmarks is removed, so reading the file back has to
            // give one imported and one already here.
            window->bookmarks_manager->remove_bookmark("https://a.example/");
            answer_next_file_dialog(exported);
            accept_next_message_box(&imported);
            QTest::mouseClick(bookmarks->import_html_button, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(imported.shown, web_timeout);
            folders_after_import = folder_labels(bookmarks->tree);
            bookmarks->close_button->click();
        });
        // Returns once the handler above has pressed the close button, so its results can be
        // checked from here on.
        window->show_bookmarks();

        QCOMPARE(written.text, QStringLiteral("2 bookmarks written to %1.").arg(exported));
        QFile file(exported);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray html = file.readAll();
        QVERIFY(html.startsWith("<!DOCTYPE NETSCAPE-Bookmark-file-1>"));
        // The ampersand is escaped in the file, and the space after the comma in the tags is gone.
        // Reading back must give "A & B" again.
        QVERIFY(html.contains("<DT><H3>Work</H3>") && html.contains("TAGS=\"x,y\">A &amp; B</A>"));

        QCOMPARE(imported.text, QStringLiteral("Bookmarks: 1 bookmark imported (1 already here)."));
        // The window shows the list as it now stands.
        QCOMPARE(folders_after_import, (QStringList{"", "Work/Projects"}));
        // The removed bookmark was added again behind the one that stayed, so it is now at index
        // 1.
        const QVariantMap back = window->bookmarks_manager->get_bookmarks().at(1).toMap();
        QCOMPARE(back.value("title").toString(), QStringLiteral("A & B"));
        QCOMPARE(back.value("tags").toString(), QStringLiteral("x,y"));
    }
};

TARNEL_TEST_MAIN(MovingInTest)
#include "tst_moving_in.moc"
