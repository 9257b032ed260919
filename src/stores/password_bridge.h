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
    void submitted(const QString &origin, const QString &username, const QString &password);

signals:
    void formFound(const QString &origin);
    void loginSubmitted(const QString &origin, const QString &username, const QString &password);
    // To the script: fill the visible login form of `origin`; a `chosen`
    // login replaces what the fields hold.
    void fill(const QString &origin, const QString &username, const QString &password, bool chosen);
};
