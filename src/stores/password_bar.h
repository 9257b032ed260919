#pragma once

#include "stores/page_logins.h"

#include "app/over_page_bar.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWebEngineView;

// The bar over the page that asks about a login: whether to save one that
// was just submitted, or which saved login fills a form. It belongs to one
// tab and shows only while that tab does; it never blocks the page.
class PasswordBar : public OverPageBar
{
    Q_OBJECT

public:
    explicit PasswordBar(QTabWidget *tabs);

    void ask_to_save(QWebEngineView *view, const LoginOffer &offer);
    void ask_to_choose(QWebEngineView *view, const QString &origin, const QStringList &usernames);
    // Shows the bar while the tab it asks for is `current`.
    void follow(const QWebEngineView *current);
    // Forgets the question, and the password with it.
    void dismiss();

    QLabel *question() const { return question_label; }

signals:
    void saveChosen(const LoginOffer &offer);
    void neverChosen(const QString &origin);
    void fillChosen(QWebEngineView *view, const QString &origin, const QString &username);

private:
    enum class Asking { Nothing, Save, Update, Choice };
    void ask(QWebEngineView *view, Asking asking, const QString &text);
    void accept();

    Asking asking = Asking::Nothing;
    QPointer<QWebEngineView> view;
    LoginOffer offer;
    QString choice_origin;
    QLabel *question_label;
    QComboBox *usernames;
    QPushButton *accept_button;
    QPushButton *never_button;
};
