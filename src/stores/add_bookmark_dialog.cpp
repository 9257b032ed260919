/*
 * Lays out a form and ends with accepted or rejected; it stores nothing itself. The caller runs it
 * and then reads the edited texts straight from the public fields while the dialog object still
 * exists.
 */
#include "stores/add_bookmark_dialog.h"

#include "app/screen_fit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AddBookmarkDialog::AddBookmarkDialog(const QString &title, const QString &url, QWidget *parent)
    : QDialog(parent)
    , title_field(new QLineEdit(title))
    , url_field(new QLineEdit(url))
    , folder_field(new QLineEdit)
    , tags_field(new QLineEdit)
    , save_button(new QPushButton(QStringLiteral("Save")))
    , cancel_button(new QPushButton(QStringLiteral("Cancel")))
{
    setWindowTitle(QStringLiteral("Add Bookmark"));
    place_over_parent(this, QSize(500, 300));
    url_field->setReadOnly(true);

    // The fields and buttons were made without a parent. Placing them in layouts installed on this
    // dialog makes it their owner, so they are deleted with it.
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Title:"), title_field);
    form->addRow(QStringLiteral("URL:"), url_field);
    form->addRow(QStringLiteral("Folder:"), folder_field);
    form->addRow(QStringLiteral("Tags:"), tags_field);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(save_button);
    buttons->addWidget(cancel_button);
    layout->addLayout(buttons);

    connect(save_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
}
