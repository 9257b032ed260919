/*
 * Shows the logins that the password manager returns and lets the user reveal or delete the
 * selected one. list() builds the table anew from the store at the start, at each change of the
 * filter and after a deletion, and also decides what every row shows while concealed. The cells
 * carry hidden data beside their text: the site cell holds the stored address used for lookups,
 * the password cell the text to go back to. A revealed password is therefore only a change of the
 * cell's text, undone by conceal_all(). The list of never-saved sites is kept apart and refreshed
 * by its own pair of methods.
 */
#include "stores/saved_passwords_dialog.h"

#include "stores/enhanced_password_manager.h"
#include "stores/never_save_sites.h"
#include "stores/stores_log.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order must match the header labels set in the constructor, and the table's three columns.
enum Column { Site, Username, Password };
const QString concealed = QStringLiteral("••••••••");

}  // namespace

QString shown_site(const QString &stored_site)
{
    static const QRegularExpression single_slash(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):/(?!/)"));
    return QString(stored_site).replace(single_slash, QStringLiteral("\\1://"));
}

// Members are initialised in the order the class declares them, so never_group must stay declared
// before never_list and remove_never, which take it as their parent.
SavedPasswordsDialog::SavedPasswordsDialog(EnhancedPasswordManager *manager, QWidget *parent)
    : QDialog(parent)
    , manager(manager)
    , message_label(new QLabel(this))
    , filter_field(new QLineEdit(this))
    , login_table(new QTableWidget(0, 3, this))
    , reveal(new QPushButton(tr("Reveal"), this))
    , remove(new QPushButton(tr("Delete"), this))
    , never_group(new QGroupBox(tr("Never Saved"), this))
    , never_list(new QListWidget(never_group))
    , remove_never(new QPushButton(tr("Remove"), never_group))
{
    setWindowTitle(tr("Saved Passwords"));
    resize(640, 400);
    message_label->setWordWrap(true);
    message_label->hide();
    filter_field->setPlaceholderText(tr("Filter by site"));
    filter_field->setClearButtonEnabled(true);
    login_table->setHorizontalHeaderLabels({tr("Site"), tr("User Name"), tr("Password")});
    login_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    login_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    login_table->setSelectionMode(QAbstractItemView::SingleSelection);
    login_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    login_table->verticalHeader()->hide();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(reveal, QDialogButtonBox::ActionRole);
    buttons->addButton(remove, QDialogButtonBox::DestructiveRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(reveal, &QPushButton::clicked, this, &SavedPasswordsDialog::reveal_selected);
    connect(remove, &QPushButton::clicked, this, &SavedPasswordsDialog::delete_selected);
    // Every keystroke in the filter runs list(), which asks the manager for the password of each
    // login it lists.
    connect(filter_field, &QLineEdit::textChanged, this, &SavedPasswordsDialog::list);
    // Moving to another row hides a password that was revealed, so it does not stay on screen once
    // the user has gone on.
    connect(login_table, &QTableWidget::itemSelectionChanged, this, &SavedPasswordsDialog::conceal_all);

    never_list->setMaximumHeight(120);
    auto *never_layout = new QHBoxLayout(never_group);
    never_layout->addWidget(never_list);
    never_layout->addWidget(remove_never, 0, Qt::AlignTop);
    connect(remove_never, &QPushButton::clicked, this, &SavedPasswordsDialog::remove_never_site);
    connect(never_list, &QListWidget::itemSelectionChanged, this,
            [this] { remove_never->setEnabled(!never_list->selectedItems().isEmpty()); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(message_label);
    layout->addWidget(filter_field);
    layout->addWidget(login_table);
    layout->addWidget(never_group);
    layout->addWidget(buttons);
    list();
    list_never_sites();
}

// Reads the sites afresh and hides the whole group when there are none. Clearing the list also
// drops the selection, so Remove is disabled until a site is selected again.
void SavedPasswordsDialog::list_never_sites()
{
    never_list->clear();
    never_list->addItems(never_save_sites());
    never_group->setVisible(never_list->count() > 0);
    remove_never->setEnabled(false);
}

// The list is rebuilt only after the loop, because list_never_sites() deletes the very items the
// loop walks over.
void SavedPasswordsDialog::remove_never_site()
{
    for (const QListWidgetItem *item : never_list->selectedItems())
        remove_never_save_site(item->text());
    list_never_sites();
}

// No value from the manager means that the store cannot be used, which is not the same as an empty
// result: with no matching logins the table is empty but the controls stay enabled.
void SavedPasswordsDialog::list()
{
    QString error;
    const auto logins = manager->list_logins(filter_field->text(), &error);
    // The rows go before the result is examined, so that none from an earlier listing remain when
    // the keyring has become unusable.
    login_table->setRowCount(0);
    const bool usable = logins.has_value();
    message_label->setVisible(!usable);
    filter_field->setEnabled(usable);
    login_table->setEnabled(usable);
    reveal->setEnabled(usable);
    remove->setEnabled(usable);
    if (!usable) {
        message_label->setText(tr("Saved passwords cannot be used: %1. Nothing is saved or shown until "
                                  "the desktop keyring is available.").arg(error));
        return;
    }
    for (const SavedLogin &login : *logins) {
        const int row = login_table->rowCount();
        login_table->insertRow(row);
        auto *site = new QTableWidgetItem(shown_site(login.url));
        // The cell's text has been through shown_site(), so the address as stored is kept beside
        // it; get_password() and delete_password() are given that one.
        site->setData(Qt::UserRole, login.url);
        login_table->setItem(row, Site, site);
        login_table->setItem(row, Username, new QTableWidgetItem(login.username));
        // Dots promise a password that Reveal would show; a value that cannot
        // be opened (altered, or moved here from another login) says so
        // instead. What a row shows while concealed is decided here, once.
        const PasswordLookup lookup = manager->get_password(login.url, login.username);
        const QString shown =
            lookup.status == PasswordLookup::Status::Unreadable ? unreadable(lookup.error) : concealed;
        auto *password = new QTableWidgetItem(shown);
        // The same text is kept as data, because reveal_selected() overwrites the visible text and
        // conceal_all() needs something to restore.
        password->setData(Qt::UserRole, shown);
        login_table->setItem(row, Password, password);
    }
}

// Restores each row from the text list() left in its data, without asking the store again. It
// relies on list() having given every row a password item.
void SavedPasswordsDialog::conceal_all()
{
    for (int row = 0; row < login_table->rowCount(); ++row) {
        QTableWidgetItem *password = login_table->item(row, Password);
        password->setText(password->data(Qt::UserRole).toString());
    }
}

QString SavedPasswordsDialog::unreadable(const QString &reason)
{
    return tr("(cannot be read: %1)").arg(reason);
}

// Fetches the password from the store at each click instead of keeping it in the table. A second
// click on the same row causes no selection change, so the rows are concealed here explicitly
// first.
void SavedPasswordsDialog::reveal_selected()
{
    const int row = login_table->currentRow();
    // The current row is -1 when there is none, as in an empty table.
    if (row < 0)
        return;
    conceal_all();
    const PasswordLookup lookup = manager->get_password(login_table->item(row, Site)->data(Qt::UserRole).toString(),
                                                        login_table->item(row, Username)->text());
    if (lookup.status == PasswordLookup::Status::Found) {
        // Only the text changes; the data still holds the concealed form, so the next
        // conceal_all() hides the password again.
        login_table->item(row, Password)->setText(lookup.password);
        return;
    }
    if (lookup.status == PasswordLookup::Status::Absent) {
        list();  // deleted meanwhile, from another window
        return;
    }
    qCWarning(lcStores) << "a saved password cannot be shown:" << lookup.error;
    login_table->item(row, Password)->setText(unreadable(lookup.error));
}

// Asks with the readable address but deletes by the stored one from the cell's data, then lists
// again under the current filter.
void SavedPasswordsDialog::delete_selected()
{
    const int row = login_table->currentRow();
    if (row < 0)
        return;
    const QString site = login_table->item(row, Site)->text();
    const QString username = login_table->item(row, Username)->text();
    // No is the default button, so pressing Enter at once keeps the login.
    if (QMessageBox::question(this, tr("Delete Saved Password"),
                              tr("Delete the saved password of %1 for %2?").arg(username, site),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    manager->delete_password(login_table->item(row, Site)->data(Qt::UserRole).toString(), username);
    list();
}
