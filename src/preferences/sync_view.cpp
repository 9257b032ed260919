/*
 * Edits the sync account and starts or stops syncing without waiting for the dialog's Save button.
 * The constructor fills the fields from the stored account and ties the state label to the sync
 * service. A press on "Sync Now" checks the address, stores new secrets if there are any, then
 * stores the account and only then starts the service. Each failed check leaves its reason in the
 * state label and ends the attempt before the account is changed.
 */
#include "preferences/sync_view.h"

#include "sync/sync_account_store.h"
#include "sync/sync_service.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

SyncView::SyncView(QWidget *parent)
    : QWidget(parent)
    , server_field(new QLineEdit)
    , user_field(new QLineEdit)
    , password_field(new QLineEdit)
    , passphrase_field(new QLineEdit)
    , machine_field(new QLineEdit)
    , bookmarks_box(new QCheckBox(tr("Bookmarks")))
    , history_box(new QCheckBox(tr("History")))
    , tabs_box(new QCheckBox(tr("Open tabs")))
    , logins_box(new QCheckBox(tr("Saved logins")))
    , history_days_box(new QSpinBox)
    , sync_now_button(new QPushButton(tr("Sync Now")))
    , stop_button(new QPushButton(tr("Stop Syncing")))
    , state_label(new QLabel)
{
    const SyncAccount account = stored_sync_account();
    server_field->setText(account.server.toString());
    server_field->setPlaceholderText(QStringLiteral("https://cloud.example.org/remote.php/dav/files/USER/TarnelBrowser/"));
    user_field->setText(account.user);
    password_field->setEchoMode(QLineEdit::Password);
    passphrase_field->setEchoMode(QLineEdit::Password);
    // The secrets stay in the keyring: blank fields keep the stored ones.
    if (sync_enabled()) {
        password_field->setPlaceholderText(tr("kept in the keyring"));
        passphrase_field->setPlaceholderText(tr("kept in the keyring"));
    }
    machine_field->setText(account.machine_name);
    bookmarks_box->setChecked(account.kinds.bookmarks);
    history_box->setChecked(account.kinds.history);
    tabs_box->setChecked(account.kinds.tabs);
    logins_box->setChecked(account.kinds.logins);
    // The range has to be set before the value: a new spin box ends at 99, so 365 days would be
    // cut to 99.
    history_days_box->setRange(1, 3650);
    history_days_box->setValue(account.history_days);
    history_days_box->setSuffix(tr(" days"));
    state_label->setWordWrap(true);
    state_label->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *form = new QFormLayout;
    form->addRow(tr("Server:"), server_field);
    form->addRow(tr("User name:"), user_field);
    form->addRow(tr("Password:"), password_field);
    form->addRow(tr("Passphrase:"), passphrase_field);
    form->addRow(tr("Machine name:"), machine_field);
    form->addRow(tr("History of the last:"), history_days_box);
    auto *kinds = new QHBoxLayout;
    for (QCheckBox *box : {bookmarks_box, history_box, tabs_box, logins_box})
        kinds->addWidget(box);
    kinds->addStretch();
    form->addRow(tr("Sync:"), kinds);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(sync_now_button);
    buttons->addWidget(stop_button);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(state_label);
    layout->addStretch();

    SyncService &service = SyncService::instance();
    // The signal tells only of later changes, so the present state is fetched once by hand.
    state_label->setText(service.state_text());
    connect(&service, &SyncService::stateChanged, state_label, &QLabel::setText);
    connect(sync_now_button, &QPushButton::clicked, this, &SyncView::sync_now);
    connect(stop_button, &QPushButton::clicked, this, &SyncView::stop_syncing);
}

void SyncView::sync_now()
{
    // Accepts an address typed without a scheme: "cloud.example.org" becomes an http address. A
    // local path becomes a file address and is turned down by the scheme test below.
    const QUrl server = QUrl::fromUserInput(server_field->text().trimmed());
    if (!server.isValid() || !server.scheme().startsWith(QLatin1String("http"))) {
        state_label->setText(tr("The server must be an http or https address of a WebDAV folder"));
        return;
    }
    // One filled field is enough to count as new secrets. With both blank and sync already set up,
    // the whole block is skipped and the keyring is left alone.
    const bool new_secrets = !password_field->text().isEmpty() || !passphrase_field->text().isEmpty();
    if (new_secrets || !sync_enabled()) {
        // Both secrets are stored together, so typing only a new password asks for the passphrase
        // as well.
        if (passphrase_field->text().isEmpty()) {
            state_label->setText(tr("A passphrase is needed: it encrypts everything sent to the server"));
            return;
        }
        QString problem;
        // If the keyring fails, the method ends here with the account unchanged and the typed
        // secrets still in their fields for another try.
        if (!store_sync_secrets(password_field->text(), passphrase_field->text(), &problem)) {
            state_label->setText(tr("Sync needs the desktop keyring to keep its password and passphrase, "
                                    "and it cannot be used: %1").arg(problem));
            return;
        }
    }
    // Starts from the stored account so that whatever this page does not set is carried over.
    SyncAccount account = stored_sync_account();
    account.server = server;
    account.user = user_field->text();
    account.machine_name = machine_field->text().trimmed();
    // Filled by position: bookmarks, history, tabs, logins. Swapping two of the flags would still
    // compile and sync the wrong kinds.
    account.kinds = {bookmarks_box->isChecked(), history_box->isChecked(), tabs_box->isChecked(),
                     logins_box->isChecked(), QString()};
    account.history_days = history_days_box->value();
    // Stored before the service is started, so that the new account is in place by then.
    store_sync_account(account);
    // Emptied only after success. Blank fields mean "keep the stored ones" at the next press.
    password_field->clear();
    passphrase_field->clear();
    SyncService::instance().sync_now();
}

void SyncView::stop_syncing()
{
    SyncService::instance().stop_syncing();
}
