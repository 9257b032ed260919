/*
 * Drives the add-bookmark dialog and the Bookmarks window through a real browser window, and
 * compares what they show with what the store holds. The dialogs hold up the call that opens them,
 * so a test first registers a callback for the dialog and then opens it. The callback works the
 * widgets and copies what it sees into locals, which are mostly checked once the dialog has
 * closed. The store is cleared before each test, and managers made on the side write to the store
 * the window reads.
 */
#include "app/tarnel_browser.h"
#include "settings/settings_stores.h"
#include "stores/add_bookmark_dialog.h"
#include "stores/bookmarks_window.h"
#include "stores/enhanced_bookmarks_manager.h"
#include "support/modal_driver.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWebEngineView>

using testsupport::OpenWindow;

namespace {

// "label: child title, child title" for each top-level row.
QStringList tree_rows(const QTreeWidget *tree)
{
    QStringList rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *folder = tree->topLevelItem(i);
        QStringList children;
        for (int c = 0; c < folder->childCount(); ++c)
            children << folder->child(c)->text(0);
        // A folder without children gives its name, a colon and a space, as in "Solo: "; a folder
        // without a name begins with the colon.
        rows << folder->text(0) + ": " + children.join(", ");
    }
    return rows;
}

}  // namespace

class BookmarkDialogsTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

    // Runs the Bookmarks window of `window`, handing it to `act`.
    static void in_bookmarks_window(TarnelBrowser *window, std::function<void(BookmarksWindow *)> act)
    {
        bool ran = false;
        // The callback has to be registered first, because show_bookmarks() returns only after the
        // window has closed. It may capture locals by reference for the same reason.
        testsupport::when_modal_shows("BookmarksWindow", [&](QWidget *dialog) {
            ran = true;
            auto *bookmarks = static_cast<BookmarksWindow *>(dialog);
            act(bookmarks);
            // Opening a bookmark closes the window, so the close button is clicked only if act
            // left the window open; otherwise the test would hang in it.
            if (bookmarks->isVisible())
                bookmarks->close_button->click();
        });
        window->show_bookmarks();
        // Without this check a window that never appeared would look like one in which nothing
        // went wrong.
        QVERIFY(ran);
    }

private slots:
    void initTestCase() { testsupport::store_home_page(server.titled(QStringLiteral("Home"))); }
    void init() { stores::open(stores::bookmarks)->clear(); }

    void add_saves_what_the_fields_hold()
    {
        OpenWindow window;
        // The dialog takes its title from the page, so the page must have loaded before the dialog
        // is opened.
        QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("Home"), 30000);
        const QString url = server.titled(QStringLiteral("Home")).toString();

        QString shown_title, shown_url;
        bool url_read_only = false;
        testsupport::SeenMessage success;
        testsupport::when_modal_shows("AddBookmarkDialog", [&](QWidget *dialog) {
            auto *add = static_cast<AddBookmarkDialog *>(dialog);
            shown_title = add->title_field->text();
            shown_url = add->url_field->text();
            url_read_only = add->url_field->isReadOnly();
            add->title_field->clear();
            add->folder_field->setText(QStringLiteral(" Work "));
            add->tags_field->setText(QStringLiteral("a, b"));
            // Saving brings up a message box that blocks the click, so its answer is arranged
            // before the button is pressed.
            testsupport::accept_next_message_box(&success);
            add->save_button->click();
        });
        window->add_bookmark();
        QCOMPARE(shown_title, QStringLiteral("Home"));
        QCOMPARE(shown_url, url);
        QVERIFY(url_read_only);
        QCOMPARE(success.title, QStringLiteral("Success"));
        QCOMPARE(success.text, QStringLiteral("Bookmark added!"));
        const QVariantMap stored = window->bookmarks_manager->get_bookmarks().first().toMap();
        QCOMPARE(stored.value("url").toString(), url);
        // The emptied title is stored as it is, with no fallback to the page title, and the folder
        // below keeps its outer spaces.
        QCOMPARE(stored.value("title").toString(), QString());
        QCOMPARE(stored.value("folder").toString(), QStringLiteral(" Work "));
        QCOMPARE(stored.value("tags").toString(), QStringLiteral("a, b"));

        testsupport::when_modal_shows("AddBookmarkDialog", [](QWidget *dialog) {
            auto *add = static_cast<AddBookmarkDialog *>(dialog);
            add->title_field->setText(QStringLiteral("ignored"));
            add->cancel_button->click();
        });
        window->add_bookmark();
        QCOMPARE(window->bookmarks_manager->get_bookmarks().size(), 1);
        // The page is the one already stored, so a wrongly saved "ignored" would replace the title
        // in place and leave the count at 1. The title has to be compared as well.
        QCOMPARE(window->bookmarks_manager->get_bookmarks().first().toMap().value("title").toString(), QString());
    }

    void the_window_groups_by_first_occurrence()
    {
        OpenWindow window;
        EnhancedBookmarksManager store;
        store.add_bookmark("https://1.example/", "one", "A");
        store.add_bookmark("https://2.example/", "two", "");
        store.add_bookmark("https://3.example/", "three", "A");
        store.add_bookmark("https://4.example/", "four", "B");
        // The fifth record is written straight into the store because add_bookmark() would give it
        // a folder and a text title. It has no folder, so it joins "two" in the unnamed group, and
        // its numeric title shows as "7".
        stores::open(stores::bookmarks)->setValue(keys::bookmark_list,
            store.get_bookmarks() + QVariantList{QVariantMap{{"url", "https://5.example/"}, {"title", 7}}});

        QStringList rows, headers;
        in_bookmarks_window(window.get(), [&](BookmarksWindow *bookmarks) {
            rows = tree_rows(bookmarks->tree);
            for (int c = 0; c < bookmarks->tree->columnCount(); ++c)
                headers << bookmarks->tree->headerItem()->text(c);
            QVERIFY(bookmarks->tree->topLevelItem(0)->isExpanded());
        });
        QCOMPARE(headers, (QStringList{"Title", "URL", "Folder", "Tags"}));
        // Folders stand in the order in which they first occur, not sorted: A, then the unnamed
        // one, then B. "three" comes after "two" in the store but still joins the earlier A row.
        QCOMPARE(rows, (QStringList{"A: one, three", ": two, 7", "B: four"}));
    }

    void open_opens_one_tab_and_closes()
    {
        OpenWindow window;
        EnhancedBookmarksManager().add_bookmark(server.titled(QStringLiteral("Marked")).toString(), "Marked", "F");
        bool open_after_folder_row = false;
        in_bookmarks_window(window.get(), [&](BookmarksWindow *bookmarks) {
            bookmarks->tree->setCurrentItem(bookmarks->tree->topLevelItem(0));
            bookmarks->open_button->click();
            // Opening with a folder row selected must do nothing: the window stays and the tab
            // count is still 1. This is noted here because the next click changes both.
            open_after_folder_row = bookmarks->isVisible() && window->tab_widget->count() == 1;
            bookmarks->tree->setCurrentItem(bookmarks->tree->topLevelItem(0)->child(0));
            bookmarks->open_button->click();
        });
        QVERIFY(open_after_folder_row);
        QCOMPARE(window->tab_widget->count(), 2);
        QCOMPARE(window->tab_widget->currentIndex(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("Marked"), 30000);
    }

    void a_double_click_opens_a_bookmark_and_the_columns_share_the_width()
    {
        OpenWindow window;
        EnhancedBookmarksManager().add_bookmark(server.titled(QStringLiteral("Clicked")).toString(), "Clicked", "F");
        bool open_after_folder_click = false;
        QList<int> widths;
        int shared_width = 0;
        in_bookmarks_window(window.get(), [&](BookmarksWindow *bookmarks) {
            QTreeWidget *tree = bookmarks->tree;
            // Column widths and row positions are final only after the window has been laid out
            // and shown.
            QVERIFY(QTest::qWaitForWindowExposed(bookmarks));
            for (int column = 0; column < tree->columnCount(); ++column)
                widths << tree->columnWidth(column);
            shared_width = tree->viewport()->width();
            // A press and release, then the second press that the system
            // reports as a double click.
            const auto double_click = [tree](QTreeWidgetItem *row) {
                const QPoint at = tree->visualItemRect(row).center();
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
            };
            double_click(tree->topLevelItem(0));
            open_after_folder_click = bookmarks->isVisible() && window->tab_widget->count() == 1;
            // A double click on a folder row can collapse it, and a hidden child has no rectangle
            // to click, so the rows are expanded again first.
            tree->expandAll();
            double_click(tree->topLevelItem(0)->child(0));
        });
        QVERIFY(open_after_folder_click);
        QCOMPARE(window->tab_widget->count(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("Clicked"), 30000);
        int total = 0;
        for (const int width : widths) {
            // The quarter is an integer division, so a column may differ from it by a rounding
            // pixel or two.
            QVERIFY2(qAbs(width - shared_width / 4) <= 2, qPrintable(QStringLiteral("%1 of %2").arg(width).arg(shared_width)));
            total += width;
        }
        // Small errors could add up: with a width of 600, four columns of 152 would each pass the
        // check above and yet take 608 pixels, which fails here.
        QVERIFY(qAbs(total - shared_width) <= 2);
    }

    void delete_keeps_the_emptied_folder_row_until_reopened()
    {
        OpenWindow window;
        EnhancedBookmarksManager().add_bookmark("https://only.example/", "only", "Solo");
        QStringList after_delete;
        in_bookmarks_window(window.get(), [&](BookmarksWindow *bookmarks) {
            bookmarks->delete_button->click();  // nothing selected: nothing happens
            bookmarks->tree->setCurrentItem(bookmarks->tree->topLevelItem(0)->child(0));
            bookmarks->delete_button->click();
            after_delete = tree_rows(bookmarks->tree);
        });
        QCOMPARE(after_delete, QStringList{"Solo: "});
        QCOMPARE(window->bookmarks_manager->get_bookmarks(), QVariantList());
        // The starting value differs from the expected empty list, so the comparison fails if the
        // callback did not fill it in.
        QStringList reopened{"not shown"};
        in_bookmarks_window(window.get(), [&](BookmarksWindow *bookmarks) { reopened = tree_rows(bookmarks->tree); });
        QCOMPARE(reopened, QStringList());
    }
};

TARNEL_TEST_MAIN(BookmarkDialogsTest)
#include "tst_bookmark_dialogs.moc"
