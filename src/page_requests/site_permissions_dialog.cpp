/*
 * Lists the remembered decisions of all sites in a table and forgets the selected ones on Remove.
 * Each row carries the raw origin and permission beside the worded text, and removal goes by
 * those. The table is filled at construction and again after a removal; decisions made elsewhere
 * while the dialog is open do not appear by themselves.
 */
#include "page_requests/site_permissions_dialog.h"

#include "page_requests/permission_texts.h"
#include "page_requests/site_permissions.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Both values sit in column 0 of a row, and fill() and remove_selected() must agree on the roles.
constexpr int origin_role = Qt::UserRole;
constexpr int permission_role = Qt::UserRole + 1;

}  // namespace

SitePermissionsDialog::SitePermissionsDialog(SitePermissions &decisions, QWidget *parent)
    : QDialog(parent),
      list(new QTreeWidget(this)),
      remove_button(new QPushButton(tr("Remove"), this)),
      decisions(decisions)
{
    setWindowTitle(tr("Site Permissions"));
    resize(560, 360);
    list->setHeaderLabels({tr("Site"), tr("Permission"), tr("Decision")});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->header()->setSectionResizeMode(QHeaderView::Stretch);
    auto *close_button = new QPushButton(tr("Close"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(remove_button);
    buttons->addStretch();
    buttons->addWidget(close_button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addLayout(buttons);

    connect(remove_button, &QPushButton::clicked, this, &SitePermissionsDialog::remove_selected);
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(list, &QTreeWidget::itemSelectionChanged, this,
            [this] { remove_button->setEnabled(!list->selectedItems().isEmpty()); });
    fill();
}

void SitePermissionsDialog::fill()
{
    list->clear();
    for (const SiteDecision &decision : decisions.all()) {
        // Giving the list as parent appends the row and makes the list its owner.
        auto *row = new QTreeWidgetItem(list, {site_name(decision.origin), permission_title(decision.permission),
                                               decision.allowed ? tr("Allowed") : tr("Blocked")});
        // The shown name leaves out the scheme, so http and https rows of one host look alike
        // without this.
        row->setToolTip(0, decision.origin);
        row->setData(0, origin_role, decision.origin);
        row->setData(0, permission_role, decision.permission);
    }
    // The new rows start unselected, so there is nothing to remove yet.
    remove_button->setEnabled(false);
}

void SitePermissionsDialog::remove_selected()
{
    for (const QTreeWidgetItem *row : list->selectedItems())
        decisions.forget(row->data(0, origin_role).toString(), row->data(0, permission_role).toString());
    // Refilling deletes the rows, so it has to wait until the loop has read them all.
    fill();
}
