#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Add Bookmark": the page's title and address, a folder and tags.
class AddBookmarkDialog : public QDialog
{
    Q_OBJECT

public:
    AddBookmarkDialog(const QString &title, const QString &url, QWidget *parent);

    QLineEdit *const title_field;
    QLineEdit *const url_field;
    QLineEdit *const folder_field;
    QLineEdit *const tags_field;
    QPushButton *const save_button;
    QPushButton *const cancel_button;
};
