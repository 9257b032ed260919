#pragma once

#include "protection/filter_lists.h"

#include <QStringList>
#include <QTreeWidget>

// The filter lists in use, one row each: its name, the rules in force, the
// lines skipped, when it was read and what went wrong with it. Follows the
// shared filter as it is rebuilt.
class FilterListsView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit FilterListsView(QWidget *parent = nullptr);

private:
    void refresh();
};

// The texts of a list's row, in column order.
QStringList filter_list_row(const FilterListStatus &list);
