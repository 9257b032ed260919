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

    QTreeWidget *const tree;
    QPushButton *const open_button;
    QPushButton *const delete_button;
    QPushButton *const close_button;

signals:
    void openRequested();
    void deleteRequested();
};
