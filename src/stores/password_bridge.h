#pragma once

#include <QObject>
#include <QString>

// What the login-form script and the browser say to each other over the
// page's web channel. Only that script, in its own world, reaches it.
class PasswordBridge : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public slots:
    // Called by the script
    void form_found(const QString &origin);
    // The user clicked or pressed a key in a login form of `origin`.
    void user_acted(const QString &origin);
    void submitted(const QString &origin, const QString &username, const QString &password);

signals:
    void formFound(const QString &origin);
    void userActed(const QString &origin);
    void loginSubmitted(const QString &origin, const QString &username, const QString &password);
    // To the script: fill the login form of `origin` the user acted in, or
    // with a `chosen` login every login form the user sees, replacing what
    // the fields hold.
    void fill(const QString &origin, const QString &username, const QString &password, bool chosen);
};
