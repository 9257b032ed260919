#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class EnhancedPasswordManager;
class PasswordBridge;
class QWebEnginePage;

// A login the user may want to keep; `update` when it would replace another
// password saved for that user.
struct LoginOffer
{
    QString origin;
    QString username;
    QString password;
    bool update = false;
};

// The offer to save a login that was just used to sign in on `origin`, when
// there is one to make: not for sites the user never saves, nor when the
// store cannot keep it or already holds exactly this login.
std::optional<LoginOffer> login_worth_offering(EnhancedPasswordManager &manager, const QString &origin,
                                               const QString &username, const QString &password);

// Saved logins on one page: the login-form script in its own world, filling
// the forms of a site with logins and offering to save what is submitted.
// Logins fill only the page's exact site and never cross to another origin.
class PageLogins : public QObject
{
    Q_OBJECT

public:
    // Made a child of `page`. Without `offers_saving` (private pages),
    // submissions are never offered for saving.
    PageLogins(QWebEnginePage *page, EnhancedPasswordManager *manager, bool offers_saving);

    // Fills the page's login form with a login the user chose.
    void fill_chosen(const QString &origin, const QString &username);
    PasswordBridge *bridge() const { return channel_object; }

signals:
    void saveOffered(const LoginOffer &offer);
    void choiceOffered(const QString &origin, const QStringList &usernames);
    // A saved login could not be used; the reason for the user.
    void problem(const QString &text);

private:
    void form_found(const QString &origin);
    void user_acted(const QString &origin);
    void login_submitted(const QString &origin, const QString &username, const QString &password);
    bool on_page(const QString &origin) const;
    void fill(const QString &origin, const QString &username, bool chosen);

    QWebEnginePage *const page;
    EnhancedPasswordManager *const manager;
    const bool offers_saving;
    PasswordBridge *const channel_object;
};
