/*
 * Records when each tab index was last activated and, on a timer, marks those idle too long.
 * Activation renews the time and clears the mark; a moved tab has both records renumbered, so that
 * times and marks keep to the same tabs.
 */
#include "browsing/tab_manager.h"

#include <QTabBar>
#include <QTabWidget>

namespace {

constexpr qint64 idle_limit_ms = 300 * 1000;

// Moving 1 to 3 turns 1 into 3, 2 into 1 and 3 into 2; 0 and 4 stay.
int index_after_move(int index, int from, int to)
{
    if (index == from)
        return to;
    if (from < to && index > from && index <= to)
        return index - 1;
    if (from > to && index >= to && index < from)
        return index + 1;
    return index;
}

}  // namespace

TabManager::TabManager(QTabWidget *tab_widget, Clock clock, QObject *parent)
    : QObject(parent)
    , tab_widget(tab_widget)
    , clock(std::move(clock))
{
    connect(&cleanup_timer, &QTimer::timeout, this, &TabManager::cleanup_inactive_tabs);
    connect(tab_widget->tabBar(), &QTabBar::tabMoved, this, &TabManager::tab_moved);
    cleanup_timer.start(30000);
}

QDateTime TabManager::now() const
{
    return clock();
}

bool TabManager::holds_tab(int index) const
{
    return index >= 0 && index < tab_widget->count();
}

void TabManager::tab_activated(int index)
{
    if (!holds_tab(index))
        return;
    tab_last_accessed.insert(index, now());
    inactive_tabs.remove(index);
}

void TabManager::cleanup_inactive_tabs()
{
    const QDateTime sweep_time = now();
    const auto snapshot = tab_last_accessed;
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        // Time counts from activation, so a tab that stays current is marked too. Exactly 300000
        // ms is not yet enough.
        if (it.value().msecsTo(sweep_time) > idle_limit_ms && !inactive_tabs.contains(it.key()))
            suspend_tab(it.key());
    }
}

void TabManager::suspend_tab(int index)
{
    if (holds_tab(index))
        inactive_tabs.insert(index);
}

void TabManager::tab_moved(int from, int to)
{
    // Filled afresh, since renumbering in place could overwrite a record still to be moved.
    QMap<int, QDateTime> accessed;
    for (auto it = tab_last_accessed.cbegin(); it != tab_last_accessed.cend(); ++it)
        accessed.insert(index_after_move(it.key(), from, to), it.value());
    tab_last_accessed = accessed;
    QSet<int> inactive;
    for (int index : qAsConst(inactive_tabs))
        inactive.insert(index_after_move(index, from, to));
    inactive_tabs = inactive;
}
