/*
 * Builds the texts of the Tab Memory list from the tabs and the figures of their processes. It
 * first counts how many waking tabs use each process, then fills one row per tab, then sorts by
 * memory. Each row keeps its tab's place in the input, since sorting loses the order.
 */
#include "tools/tab_memory_rows.h"

#include "downloads/download_rules.h"

#include <QObject>

#include <algorithm>

namespace {

const QString none = QStringLiteral("—");

QString site_of(const QUrl &url)
{
    // Addresses without a host, such as about:blank, are shown whole.
    return url.host().isEmpty() ? url.toDisplayString() : url.host();
}

}  // namespace

QString tab_life_text(TabLife life)
{
    switch (life) {
    case TabLife::frozen:
        return QObject::tr("Frozen");
    case TabLife::asleep:
        return QObject::tr("Asleep");
    case TabLife::active:
        break;
    }
    return QObject::tr("Active");
}

std::vector<TabMemoryRow> tab_memory_rows(const std::vector<TabMemoryInput> &tabs,
                                          const QHash<qint64, ProcessFigures> &processes)
{
    // The counts must be complete before the first row is written, as its text already names the
    // number of sharers.
    QHash<qint64, int> sharers;
    for (const TabMemoryInput &tab : tabs) {
        if (tab.pid > 0 && tab.life != TabLife::asleep)
            ++sharers[tab.pid];
    }
    std::vector<TabMemoryRow> rows;
    rows.reserve(tabs.size());
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        const TabMemoryInput &tab = tabs[i];
        TabMemoryRow row;
        row.tab = i;
        row.title = tab.title;
        row.site = site_of(tab.url);
        row.state = tab_life_text(tab.life);
        row.process = row.memory = row.cpu = none;
        if (tab.pid > 0 && tab.life != TabLife::asleep) {
            const int shared = sharers.value(tab.pid);
            row.process = shared > 1 ? QObject::tr("%1 (shared by %2 tabs)").arg(tab.pid).arg(shared)
                                     : QString::number(tab.pid);
            // A process without figures yields empty ones here, so memory stays a dash and CPU
            // shows the ellipsis.
            const ProcessFigures figures = processes.value(tab.pid);
            if (figures.pss_kb) {
                row.memory_kb = *figures.pss_kb;
                row.memory = format_size(double(*figures.pss_kb) * 1024);
            }
            // The first reading has nothing to compare with yet.
            row.cpu = figures.cpu_percent ? QStringLiteral("%1 %").arg(*figures.cpu_percent, 0, 'f', 1)
                                          : QStringLiteral("…");
        }
        rows.push_back(std::move(row));
    }
    // Rows without a figure keep -1 and sort below even 0 kB: 0, -1, 300 becomes 300, 0, -1. Being
    // stable, the sort leaves equal rows in tab order.
    std::stable_sort(rows.begin(), rows.end(), [](const TabMemoryRow &a, const TabMemoryRow &b) {
        return a.memory_kb > b.memory_kb;
    });
    return rows;
}
