/*
 * Lists the sites where ad blocking is off, taken from the shared AdBlockSites. The list is filled
 * at construction and again whenever that object signals a change, so it also follows changes made
 * elsewhere.
 */
#include "preferences/ad_block_off_sites_view.h"

#include "protection/ad_block_sites.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

AdBlockOffSitesView::AdBlockOffSitesView(QWidget *parent)
    : QWidget(parent)
    , sites(new QListWidget)
    , remove_button(new QPushButton(tr("Remove")))
{
    sites->setObjectName(QStringLiteral("AdBlockOffSites"));
    sites->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Six text lines at most: a font height of 16 gives 96 pixels.
    sites->setMaximumHeight(sites->fontMetrics().height() * 6);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Ads are not blocked on these sites:")));
    auto *row = new QHBoxLayout;
    row->addWidget(sites, 1);
    row->addWidget(remove_button, 0, Qt::AlignTop);
    // The list and the button were made without a parent; this makes the view their owner.
    layout->addLayout(row);
    connect(remove_button, &QPushButton::clicked, this, [this] {
        for (const QListWidgetItem *item : sites->selectedItems())
            AdBlockSites::instance().set_blocking(item->text(), true, false);
    });
    connect(sites, &QListWidget::itemSelectionChanged, this,
            [this] { remove_button->setEnabled(!sites->selectedItems().isEmpty()); });
    connect(&AdBlockSites::instance(), &AdBlockSites::changed, this, &AdBlockOffSitesView::refresh);
    // The signal tells of later changes only, so the first filling is done by hand.
    refresh();
}

void AdBlockOffSitesView::refresh()
{
    sites->clear();
    const QStringList off = AdBlockSites::instance().sites_off();
    sites->addItems(off);
    if (off.isEmpty()) {
        auto *none = new QListWidgetItem(tr("None"), sites);
        // Without flags the placeholder cannot be selected, so its text is never taken for a site.
        none->setFlags(Qt::NoItemFlags);
    }
    // The rows are new and none is selected.
    remove_button->setEnabled(false);
}
