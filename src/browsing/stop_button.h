#pragma once

#include <QObject>
#include <QSet>

class QAction;
class QShortcut;
class QTabWidget;
class QToolBar;
class QWebEngineView;

// While the current tab loads, Reload gives way to Stop at the same place,
// and Escape in the page stops the load.
class StopButton : public QObject
{
    Q_OBJECT

public:
    StopButton(QAction *reload, QToolBar *toolbar, QTabWidget *tabs);

    void watch(QWebEngineView *view);
    // Stops the current tab's load; false when it was not loading.
    bool stop_current();

    QAction *action() const { return stop; }

private:
    QWebEngineView *current_view() const;
    void show_state();

    QAction *const reload;
    QTabWidget *const tabs;
    QAction *const stop;
    QShortcut *const escape;
    QSet<const QWebEngineView *> loading;
};
