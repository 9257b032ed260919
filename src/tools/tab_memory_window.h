#pragma once

#include "browsing/tab_sleep.h"
#include "tools/process_figures.h"
#include "tools/tab_memory_rows.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class QWebEngineView;

// Lists every tab of every window with what its renderer costs, and lets the
// user put the heavy ones to sleep or close them. The figures are read every
// two seconds while the window is on screen and not at all otherwise.
class TabMemoryWindow : public QWidget
{
    Q_OBJECT

public:
    struct ListedTab
    {
        QPointer<QWebEngineView> view;
        QString title;
        QUrl url;  // the one it will show, for a tab not loaded yet
        TabLife life = TabLife::active;
    };

    // What the window asks of the browser's windows.
    struct Tabs
    {
        std::function<std::vector<ListedTab>()> list;
        std::function<void(QWebEngineView *, TabSleep::Outcome)> put_to_sleep;
        std::function<void(QWebEngineView *)> close;
    };

    // Shows the one window, made on first use.
    static TabMemoryWindow *show_window(Tabs tabs);

    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    explicit TabMemoryWindow(Tabs tabs);
    std::vector<QWebEngineView *> selected_views() const;
    void put_selected_to_sleep();
    void close_selected();
    void update_buttons();

    Tabs tabs;
    ProcessSampler sampler;
    QTimer refresher;
    std::vector<ListedTab> listed;
    QTreeWidget *list = nullptr;
    QPushButton *sleep_button = nullptr;
    QPushButton *close_button = nullptr;
    QLabel *status = nullptr;
};
