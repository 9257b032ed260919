// The main window's bookmark dialogs.
#include "app/tarnel_browser.h"

#include "importing/bookmark_html_files.h"
#include "stores/add_bookmark_dialog.h"
#include "stores/bookmarks_window.h"
#include "stores/enhanced_bookmarks_manager.h"
#include "stores/suggestion_index.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTreeWidget>
#include <QWebEngineView>

namespace {

// The selected bookmark row: folder rows and no selection give none.
QTreeWidgetItem *selected_bookmark(QTreeWidget *tree)
{
    // Bookmark rows sit one level below their folder's row, so having a parent tells them apart.
    QTreeWidgetItem *row = tree->currentItem();
    return row && row->parent() ? row : nullptr;
}

// Must match the order in which BookmarksWindow::show_records fills a row: title 0, address 1,
// folder 2, tags 3.
constexpr int url_column = 1;

}  // namespace

void TarnelBrowser::add_bookmark()
{
    QWebEngineView *view = current_web_view();
    if (!view)
        return;
    // Taken before the dialog runs its own event loop, so the record keeps this address even if
    // the page moves on meanwhile.
    const QString url = view->url().toString();
    AddBookmarkDialog dialog(view->title(), url, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    bookmarks_manager->add_bookmark(url, dialog.title_field->text(), dialog.folder_field->text(),
                                    dialog.tags_field->text());
    // The suggestion index is separate from the stored list, so the change goes to both, as in
    // delete_bookmark.
    shared_suggestions().add_bookmark(url, dialog.title_field->text());
    QMessageBox::information(this, QStringLiteral("Success"), QStringLiteral("Bookmark added!"));
}

void TarnelBrowser::show_bookmarks()
{
    BookmarksWindow window(bookmarks_manager->get_bookmarks(), this);
    // The window lives in this stack frame and the handlers refer to it; exec() keeps the frame
    // alive while its buttons are in use.
    connect(&window, &BookmarksWindow::openRequested, this, [this, &window] { open_bookmark(window.tree, &window); });
    connect(&window, &BookmarksWindow::deleteRequested, this, [this, &window] { delete_bookmark(window.tree); });
    connect(&window, &BookmarksWindow::exportHtmlRequested, this,
            [this, &window] { export_bookmark_file(*bookmarks_manager, &window); });
    connect(&window, &BookmarksWindow::importHtmlRequested, this, [this, &window] {
        import_bookmark_file(&window, [this, &window] { window.show_records(bookmarks_manager->get_bookmarks()); });
    });
    window.exec();
}

void TarnelBrowser::open_bookmark(QTreeWidget *tree, QDialog *window)
{
    QTreeWidgetItem *row = selected_bookmark(tree);
    if (!row)
        return;
    add_new_tab(QUrl(row->text(url_column)));
    window->accept();
}

void TarnelBrowser::delete_bookmark(QTreeWidget *tree)
{
    QTreeWidgetItem *row = selected_bookmark(tree);
    if (!row)
        return;
    bookmarks_manager->remove_bookmark(row->text(url_column));
    shared_suggestions().forget_bookmark(row->text(url_column));
    // Last, because both calls above read the address from this row. Deleting the item also takes
    // it out of the tree; its folder row stays, even when empty.
    delete row;
}
