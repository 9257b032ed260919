#include "browsing/tab_manager.h"

#include <QTabWidget>

namespace {
constexpr qint64 idle_limit_ms = 300 * 1000;
}

TabManager::TabManager(QTabWidget *tab_widget, Clock clock, QObject *parent)
    : QObject(parent)
    , tab_widget(tab_widget)
    , clock(std::move(clock))
{
    connect(&cleanup_timer, &QTimer::timeout, this, &TabManager::cleanup_inactive_tabs);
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
        if (it.value().msecsTo(sweep_time) > idle_limit_ms && !inactive_tabs.contains(it.key()))
            suspend_tab(it.key());
    }
}

void TabManager::suspend_tab(int index)
{
    if (holds_tab(index))
        inactive_tabs.insert(index);
}
