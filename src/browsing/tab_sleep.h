#pragma once

#include "browsing/sleep_rules.h"

#include <QHash>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

class QTabWidget;
class QWebEngineView;

// Puts a window's background tabs to sleep and wakes them when shown. A tab
// unseen for the freeze time is frozen (kept, running nothing); one unseen for
// the sleep time is discarded (released; the engine keeps its history and
// loads it again when it is shown). Tabs are known by their view, never by
// their position. Tabs that may not sleep (see `may_sleep`) are looked at
// again at the next sweep. The times are the user's, read at each sweep.
class TabSleep : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit TabSleep(QTabWidget *tabs, QObject *parent = nullptr);

    void watch(QWebEngineView *view);
    // A tab restored from the session waits unloaded until it is shown: it is
    // shown asleep until its page starts loading.
    void starts_asleep(QWebEngineView *view);
    // Tests move time on by a clock of their own.
    void set_clock(Clock clock);
    // Freezes and discards what is due; every 30 seconds.
    void sweep();
    // Hears whether a tab went to sleep, and if not, why.
    using Outcome = std::function<void(bool slept, const QString &why_awake)>;

    // The tab menu's "Put Tab to Sleep": discarded now, if the rules allow.
    void put_to_sleep(QWebEngineView *view, Outcome done = {});
    bool is_asleep(QWebEngineView *view) const;
    bool knows(QWebEngineView *view) const { return last_shown.contains(view); }
    // The tabs with a page that is not asleep, with when each was last shown.
    std::vector<std::pair<QWebEngineView *, std::chrono::steady_clock::time_point>> awake_tabs() const;

signals:
    // A tab was discarded, or came back.
    void sleepChanged(QWebEngineView *view, bool asleep);

private:
    void shown(int index);
    // Asks the page, then takes the step if everything allows it.
    void try_step(QWebEngineView *view, SleepStep step, Outcome done = {});
    TabFacts own_facts(QWebEngineView *view) const;

    QTabWidget *const tabs;
    Clock clock = &std::chrono::steady_clock::now;
    QTimer sweeper;
    QTimer trim_timer;  // memory freed by sleeping pages goes back to the system
    QHash<QWebEngineView *, std::chrono::steady_clock::time_point> last_shown;
    QSet<QWebEngineView *> loading;
    QSet<QWebEngineView *> unloaded;
};

// The times chosen in the preferences (`tab_freeze_minutes`,
// `tab_sleep_minutes`; 0 = never), or the defaults.
SleepTimes stored_sleep_times();
