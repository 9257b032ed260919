/*
 * Declares a dialog that edits a SitePermissions store it does not own.
 */
#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;
class SitePermissions;

// "Site Permissions": every remembered decision, with "Remove".
class SitePermissionsDialog : public QDialog
{
    Q_OBJECT

public:
    SitePermissionsDialog(SitePermissions &decisions, QWidget *parent);

    QTreeWidget *const list;
    QPushButton *const remove_button;

private:
    void fill();
    void remove_selected();

    // Held by reference: the store must outlive the dialog.
    SitePermissions &decisions;
};
