#pragma once

#include <QDialog>

class EnhancedPasswordManager;
class QGroupBox;
class QLabel;
class QListWidget;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The saved logins: sites and user names, filtered by site. A password shows
// only when the user asks, in its own row alone, and a login goes only once
// the user confirms. Nothing is listed while the keyring cannot be used; the
// dialog says why instead. Below, the sites never to be asked about, which
// can be taken off that list.
class SavedPasswordsDialog : public QDialog
{
    Q_OBJECT

public:
    SavedPasswordsDialog(EnhancedPasswordManager *manager, QWidget *parent);

    QLineEdit *filter() const { return filter_field; }
    QTableWidget *table() const { return login_table; }
    QLabel *message() const { return message_label; }
    QPushButton *reveal_button() const { return reveal; }
    QPushButton *delete_button() const { return remove; }
    QListWidget *never_sites() const { return never_list; }
    QPushButton *remove_never_button() const { return remove_never; }

private:
    void list();
    void reveal_selected();
    void delete_selected();
    void conceal_all();
    void list_never_sites();
    void remove_never_site();
    static QString unreadable(const QString &reason);

    EnhancedPasswordManager *const manager;
    QLabel *message_label;
    QLineEdit *filter_field;
    QTableWidget *login_table;
    QPushButton *reveal;
    QPushButton *remove;
    QGroupBox *never_group;
    QListWidget *never_list;
    QPushButton *remove_never;
};

// The site as the user wrote it: the store keeps "scheme:/host".
QString shown_site(const QString &stored_site);
