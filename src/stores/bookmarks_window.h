#pragma once

#include <QDialog>
#include <QVariant>

class QPushButton;
class QTreeWidget;

// "Bookmarks": every record under a top-level row for its folder, folders in
// order of first occurrence, records in stored order.
class BookmarksWindow : public QDialog
{
    Q_OBJECT

public:
    BookmarksWindow(const QVariantList &records, QWidget *parent);

    // Shows the records anew, as after an import.
    void show_records(const QVariantList &records);

    QTreeWidget *const tree;
    QPushButton *const open_button;
    QPushButton *const delete_button;
    QPushButton *const close_button;
    QPushButton *const import_html_button;
    QPushButton *const export_html_button;

signals:
    void openRequested();
    void deleteRequested();
    void importHtmlRequested();
    void exportHtmlRequested();
};
