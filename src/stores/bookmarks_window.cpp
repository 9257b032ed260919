/*
 * Lists bookmark records in a tree grouped by folder and reports what the user asks for. It
 * changes no stored data itself: buttons and double clicks emit signals, the receiver reads the
 * current row from `tree`, and after an import it calls show_records with a fresh list.
 */
#include "stores/bookmarks_window.h"

#include "app/screen_fit.h"
#include "stores/bookmark_json.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

BookmarksWindow::BookmarksWindow(const QVariantList &records, QWidget *parent)
    : QDialog(parent)
    , tree(new QTreeWidget)
    , open_button(new QPushButton(QStringLiteral("Open")))
    , delete_button(new QPushButton(QStringLiteral("Delete")))
    , close_button(new QPushButton(QStringLiteral("Close")))
    , import_html_button(new QPushButton(QStringLiteral("Import HTML…")))
    , export_html_button(new QPushButton(QStringLiteral("Export HTML…")))
{
    setWindowTitle(QStringLiteral("Bookmarks"));
    place_over_parent(this, QSize(800, 600));

    tree->setHeaderLabels({QStringLiteral("Title"), QStringLiteral("URL"), QStringLiteral("Folder"),
                           QStringLiteral("Tags")});
    tree->header()->setSectionResizeMode(QHeaderView::Stretch);
    show_records(records);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tree);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(open_button);
    buttons->addWidget(delete_button);
    buttons->addWidget(close_button);
    // The bookmark file other browsers read and write.
    buttons->addStretch();
    buttons->addWidget(import_html_button);
    buttons->addWidget(export_html_button);
    layout->addLayout(buttons);

    connect(open_button, &QPushButton::clicked, this, &BookmarksWindow::openRequested);
    // Double-clicking makes the row current first, so the receiver finds it with currentItem()
    // just as for the Open button.
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // A folder's row opens and closes the folder instead.
        if (item->parent())
            emit openRequested();
    });
    connect(delete_button, &QPushButton::clicked, this, &BookmarksWindow::deleteRequested);
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(import_html_button, &QPushButton::clicked, this, &BookmarksWindow::importHtmlRequested);
    connect(export_html_button, &QPushButton::clicked, this, &BookmarksWindow::exportHtmlRequested);
}

void BookmarksWindow::show_records(const QVariantList &records)
{
    // Deletes every row, so item pointers taken earlier are no longer valid.
    tree->clear();
    QHash<QString, QTreeWidgetItem *> folder_rows;
    for (const QVariant &value : records) {
        const QVariantMap record = value.toMap();
        const QString folder = bookmark_member_text(record.value(QStringLiteral("folder")));
        // A reference into the hash: a folder not seen yet gives a null pointer, and the row made
        // below is stored through it. Records in folders A, B, A thus give two folder rows. A
        // missing folder and an empty one share a row.
        QTreeWidgetItem *&folder_row = folder_rows[folder];
        if (!folder_row)
            folder_row = new QTreeWidgetItem(tree, {folder});
        // The new item attaches itself to the folder row, which owns it. The columns follow the
        // header labels, and the main window reads the address from column 1.
        new QTreeWidgetItem(folder_row, {bookmark_member_text(record.value(QStringLiteral("title"))),
                                         bookmark_member_text(record.value(QStringLiteral("url"))), folder,
                                         bookmark_member_text(record.value(QStringLiteral("tags")))});
    }
    tree->expandAll();
}
