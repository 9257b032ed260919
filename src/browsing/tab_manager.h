#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>

class QTabWidget;

// Notes when each tab index was last activated and marks indexes idle for
// more than five minutes. The marks are bookkeeping only. Indexes are never
// renumbered when tabs close; they follow a tab that is moved.
class TabManager : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit TabManager(QTabWidget *tab_widget, Clock clock = &QDateTime::currentDateTime,
                        QObject *parent = nullptr);

    void tab_activated(int index);
    // A tab was dragged from one place to another: its records go with it,
    // and the tabs in between shift by one, as the strip shifts them.
    void tab_moved(int from, int to);
    void cleanup_inactive_tabs();
    void suspend_tab(int index);
    QDateTime now() const;

    QTabWidget *const tab_widget;
    QMap<int, QDateTime> tab_last_accessed;
    QSet<int> inactive_tabs;
    QTimer cleanup_timer;

private:
    bool holds_tab(int index) const;

    const Clock clock;
};
