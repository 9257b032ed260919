/*
 * Shows what became of every filter list as a table without tree branches. The constructor fills
 * it through refresh() and leaves later updates to the shared filter's signal. Each refresh throws
 * the rows away and builds them anew from the current statuses.
 */
#include "preferences/filter_lists_view.h"

#include "protection/shared_filter.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>

QStringList filter_list_row(const FilterListStatus &list)
{
    const QLocale locale;
    // The order must match the header labels. A list that was not read yet has an invalid time and
    // gets a blank cell.
    return {
        QFileInfo(list.path).fileName(),
        locale.toString(list.rules),
        locale.toString(list.skipped),
        list.read_at.isValid() ? locale.toString(list.read_at, QLocale::ShortFormat) : QString(),
        list.problem.isEmpty() ? QStringLiteral("In use") : list.problem,
    };
}

FilterListsView::FilterListsView(QWidget *parent)
    : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setHeaderLabels({tr("List"), tr("Rules"), tr("Skipped"), tr("Read"), tr("State")});
    header()->setStretchLastSection(true);
    connect(&SharedFilter::instance(), &SharedFilter::lists_changed, this, &FilterListsView::refresh);
    refresh();
}

void FilterListsView::refresh()
{
    clear();
    const SharedFilter &shared = SharedFilter::instance();
    for (const FilterListStatus &list : shared.lists()) {
        auto *row = new QTreeWidgetItem(this, filter_list_row(list));
        row->setToolTip(0, list.path);
        // The State column may hold a long problem text, so the tooltip repeats it in full.
        row->setToolTip(4, row->text(4));
    }
    if (shared.lists().empty()) {
        auto *row = new QTreeWidgetItem(this);
        row->setText(0, shared.is_loading() ? tr("Reading the lists…") : tr("No filter lists"));
    }
    // The last column is left out because it stretches: of five columns, 0 to 3 are fitted.
    for (int column = 0; column + 1 < columnCount(); ++column)
        resizeColumnToContents(column);
}
