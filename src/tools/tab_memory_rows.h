#pragma once

#include "tools/process_figures.h"

#include <QHash>
#include <QString>
#include <QUrl>

#include <vector>

enum class TabLife { active, frozen, asleep };

// One tab as the Tab Memory window lists it.
struct TabMemoryInput
{
    QString title;
    QUrl url;
    qint64 pid = 0;  // the tab's renderer; 0 when it has none
    TabLife life = TabLife::active;
};

// The texts of one row, and what it is sorted by.
struct TabMemoryRow
{
    std::size_t tab = 0;  // position in the input
    qint64 memory_kb = -1;
    QString title;
    QString site;
    QString process;
    QString memory;
    QString cpu;
    QString state;
};

// One row per tab, the most memory first. Tabs that share a renderer each
// show its whole figure and say that it is shared; a sleeping tab has none.
std::vector<TabMemoryRow> tab_memory_rows(const std::vector<TabMemoryInput> &tabs,
                                          const QHash<qint64, ProcessFigures> &processes);

QString tab_life_text(TabLife life);
