/*
 * Lays out a message, two input fields and two buttons, and gives the user's answer as the
 * dialog's result: Sign In accepts, Cancel rejects. The fields can be filled beforehand, and hold
 * what was typed until the dialog is destroyed.
 */
#include "page_requests/sign_in_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SignInDialog::SignInDialog(const QString &who, const QString &realm, QWidget *parent)
    : QDialog(parent),
      message(new QLabel(this)),
      username_field(new QLineEdit(this)),
      password_field(new QLineEdit(this)),
      sign_in_button(new QPushButton(tr("Sign In"), this)),
      cancel_button(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(tr("Sign in"));
    // The realm is the server's own text; as plain text, markup in it is shown and not rendered.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setText(realm.isEmpty() ? tr("%1 asks you to sign in.").arg(who)
                                     : tr("%1 asks you to sign in to \u201c%2\u201d.").arg(who, realm));
    password_field->setEchoMode(QLineEdit::Password);

    auto *fields = new QFormLayout;
    fields->addRow(tr("User name"), username_field);
    fields->addRow(tr("Password"), password_field);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sign_in_button);
    buttons->addWidget(cancel_button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    sign_in_button->setDefault(true);
    connect(sign_in_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(420);
}

// Replaces what both fields hold, even with empty text.
void SignInDialog::fill(const QString &username, const QString &password)
{
    username_field->setText(username);
    password_field->setText(password);
    // With the user name known, typing can start at the password; otherwise the focus stays where
    // it was.
    if (!username.isEmpty())
        password_field->setFocus();
}

QString SignInDialog::username() const
{
    return username_field->text();
}

QString SignInDialog::password() const
{
    return password_field->text();
}
