#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Sign in": the user name and password a site or a proxy asks for.
class SignInDialog : public QDialog
{
    Q_OBJECT

public:
    // `who` names the site or the proxy, `realm` what the server calls the
    // protected area (may be empty).
    SignInDialog(const QString &who, const QString &realm, QWidget *parent);

    void fill(const QString &username, const QString &password);
    QString username() const;
    QString password() const;

    QLabel *const message;
    QLineEdit *const username_field;
    QLineEdit *const password_field;
    QPushButton *const sign_in_button;
    QPushButton *const cancel_button;
};
