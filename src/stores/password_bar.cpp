/*
 * Asks one question at a time about a login and reports the answer as a signal. The two ask_to_
 * methods store what the answer will need, and ask() records the kind of question and its view and
 * sets up the controls to match. Accepting, refusing or losing the view ends in dismiss(), which
 * clears that state, so the handlers copy what they send before calling it. A new question
 * replaces the one before.
 */
#include "stores/password_bar.h"

#include "stores/login_origin.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWebEngineView>

PasswordBar::PasswordBar(QTabWidget *tabs)
    : OverPageBar(tabs)
    , question_label(new QLabel(this))
    , usernames(new QComboBox(this))
    , accept_button(new QPushButton(this))
    , never_button(new QPushButton(tr("Never for This Site"), this))
{
    setObjectName(QStringLiteral("PasswordBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(question_label);
    layout->addWidget(usernames);
    layout->addStretch();
    layout->addWidget(accept_button);
    layout->addWidget(never_button);
    auto *not_now = new QPushButton(tr("Not Now"), this);
    layout->addWidget(not_now);

    connect(accept_button, &QPushButton::clicked, this, &PasswordBar::accept);
    connect(never_button, &QPushButton::clicked, this, [this] {
        // dismiss() empties the offer, so the origin is copied first.
        const QString origin = offer.origin;
        dismiss();
        emit neverChosen(origin);
    });
    connect(not_now, &QPushButton::clicked, this, &PasswordBar::dismiss);
}

void PasswordBar::ask_to_save(QWebEngineView *asking_view, const LoginOffer &login)
{
    offer = login;
    const QString site = login_site_name(login.origin);
    if (login.update)
        ask(asking_view, Asking::Update, tr("Update saved password for %1?").arg(site));
    else
        ask(asking_view, Asking::Save, tr("Save password for %1?").arg(site));
}

void PasswordBar::ask_to_choose(QWebEngineView *asking_view, const QString &origin, const QStringList &names)
{
    // Drops the login, password included, of a save question this one replaces.
    offer = LoginOffer();
    choice_origin = origin;
    usernames->clear();
    usernames->addItems(names);
    ask(asking_view, Asking::Choice, tr("Fill a saved login for %1:").arg(login_site_name(origin)));
}

void PasswordBar::ask(QWebEngineView *asking_view, Asking now, const QString &text)
{
    asking = now;
    view = asking_view;
    question_label->setText(text);
    // The user names belong to a choice alone, and "never" to a first save: an update concerns a
    // site that already has a login saved.
    usernames->setVisible(now == Asking::Choice);
    never_button->setVisible(now == Asking::Save);
    accept_button->setText(now == Asking::Save ? tr("Save") : now == Asking::Update ? tr("Update") : tr("Fill"));
    setVisible(true);
}

void PasswordBar::accept()
{
    if (asking == Asking::Choice) {
        const QPointer<QWebEngineView> chosen_view = view;
        const QString origin = choice_origin;
        const QString username = usernames->currentText();
        // Dismissed before the signal goes out; the other way round, a question asked by a
        // connected slot would be wiped at once.
        dismiss();
        // The view is held by a QPointer, which turns null if the view is destroyed, so nothing is
        // sent for a tab that has gone.
        if (chosen_view)
            emit fillChosen(chosen_view, origin, username);
        return;
    }
    const LoginOffer chosen = offer;
    dismiss();
    emit saveChosen(chosen);
}

void PasswordBar::follow(const QWebEngineView *current)
{
    if (asking == Asking::Nothing)
        return;
    // The asking view was destroyed, so its question can't be answered any more. A view that is
    // merely not current keeps its question, and the bar hides until it returns.
    if (!view) {
        dismiss();
        return;
    }
    setVisible(view == current);
}

void PasswordBar::dismiss()
{
    asking = Asking::Nothing;
    view = nullptr;
    offer = LoginOffer();
    choice_origin.clear();
    usernames->clear();
    hide();
}
