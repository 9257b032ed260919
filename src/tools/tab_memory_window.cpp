/*
 * Shows the tabs in a list that is rebuilt from scratch at each refresh, by timer while visible
 * and after the user's actions. A refresh asks the browser for its tabs, samples their processes
 * and fills the list with the sorted rows. Items carry an index into the listed vector, so list
 * and vector have to change together. The selection is carried over by view, because rows may move
 * between refreshes.
 */
#include "tools/tab_memory_window.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace {

constexpr int refresh_interval_ms = 2000;

// The order has to match the header labels and the texts given to each item in refresh.
enum Column { title_column, site_column, process_column, memory_column, cpu_column, state_column };

}  // namespace

// Closing deletes the window, which clears the static pointer, so the next call makes a new one.
// While a window exists, the functions passed in are ignored and it keeps its first ones.
TabMemoryWindow *TabMemoryWindow::show_window(Tabs tabs)
{
    static QPointer<TabMemoryWindow> window;
    if (!window) {
        window = new TabMemoryWindow(std::move(tabs));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(window->sizeHint().expandedTo(QSize(760, 420)));
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

TabMemoryWindow::TabMemoryWindow(Tabs tabs)
    : QWidget(nullptr, Qt::Window)
    , tabs(std::move(tabs))
{
    setWindowTitle(tr("Tab Memory"));
    list = new QTreeWidget(this);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setHeaderLabels({tr("Tab"), tr("Site"), tr("Process"), tr("Memory"), tr("CPU"), tr("State")});
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->header()->setSectionResizeMode(title_column, QHeaderView::Stretch);
    list->header()->setStretchLastSection(false);

    status = new QLabel(this);
    status->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(this);
    sleep_button = buttons->addButton(tr("Put to Sleep"), QDialogButtonBox::ActionRole);
    close_button = buttons->addButton(tr("Close"), QDialogButtonBox::ActionRole);
    connect(sleep_button, &QPushButton::clicked, this, &TabMemoryWindow::put_selected_to_sleep);
    connect(close_button, &QPushButton::clicked, this, &TabMemoryWindow::close_selected);
    connect(list, &QTreeWidget::itemSelectionChanged, this, &TabMemoryWindow::update_buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addWidget(status);
    layout->addWidget(buttons);

    connect(&refresher, &QTimer::timeout, this, &TabMemoryWindow::refresh);
    update_buttons();
}

void TabMemoryWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Filling the list here saves the user from looking at an empty or old one until the timer's
    // first tick.
    refresh();
    refresher.start(refresh_interval_ms);
}

void TabMemoryWindow::hideEvent(QHideEvent *event)
{
    refresher.stop();
    QWidget::hideEvent(event);
}

void TabMemoryWindow::refresh()
{
    // The selection is read first, since the items' indexes refer to the old listed vector that
    // the next line replaces.
    const std::vector<QWebEngineView *> chosen = selected_views();
    listed = tabs.list();
    std::vector<TabMemoryInput> inputs;
    QSet<qint64> pids;
    for (const ListedTab &tab : listed) {
        TabMemoryInput input{tab.title, tab.url, 0, tab.life};
        // A sleeping tab keeps pid 0 and so adds no process to the sample.
        if (tab.view && tab.life != TabLife::asleep)
            input.pid = tab.view->page()->renderProcessPid();
        if (input.pid > 0)
            pids.insert(input.pid);
        inputs.push_back(std::move(input));
    }
    const std::vector<TabMemoryRow> rows = tab_memory_rows(inputs, sampler.sample(pids));

    // Clearing and selecting again would otherwise call update_buttons for each change; it is
    // called once at the end instead.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const TabMemoryRow &row : rows) {
        auto *item = new QTreeWidgetItem(list, {row.title, row.site, row.process, row.memory, row.cpu, row.state});
        item->setData(title_column, Qt::UserRole, qulonglong(row.tab));
        item->setTextAlignment(memory_column, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(cpu_column, Qt::AlignRight | Qt::AlignVCenter);
        // The row's index leads back to its tab, wherever sorting has put the row.
        QWebEngineView *view = listed[row.tab].view;
        item->setSelected(view && std::find(chosen.begin(), chosen.end(), view) != chosen.end());
    }
    update_buttons();
}

std::vector<QWebEngineView *> TabMemoryWindow::selected_views() const
{
    std::vector<QWebEngineView *> views;
    for (const QTreeWidgetItem *item : list->selectedItems()) {
        const auto at = std::size_t(item->data(title_column, Qt::UserRole).toULongLong());
        // The listed pointers become null when a view is deleted, so a tab closed since the last
        // refresh is passed over.
        if (at < listed.size() && listed[at].view)
            views.push_back(listed[at].view);
    }
    return views;
}

void TabMemoryWindow::update_buttons()
{
    const bool any = !list->selectedItems().isEmpty();
    sleep_button->setEnabled(any);
    close_button->setEnabled(any);
}

void TabMemoryWindow::put_selected_to_sleep()
{
    const std::vector<QWebEngineView *> views = selected_views();
    // The answers come one by one as each page replies; the status line
    // sums them up when the last one is in.
    struct Tally
    {
        std::size_t waiting = 0;
        int slept = 0;
        QStringList awake;
    };
    // The answers share the tally, which lives until the last callback is dropped, even if this
    // window is closed earlier.
    auto tally = std::make_shared<Tally>();
    // The full count is set before the first request, because an answer may come at once, as for a
    // tab no window knows. Counting up in the loop could reach zero after the first of three tabs.
    tally->waiting = views.size();
    QPointer<TabMemoryWindow> self(this);
    for (QWebEngineView *view : views) {
        // The title is taken now, as the view may be gone when the answer comes.
        const QString title = view->title().isEmpty() ? view->url().toDisplayString() : view->title();
        tabs.put_to_sleep(view, [self, tally, title](bool slept, const QString &why_awake) {
            if (slept)
                ++tally->slept;
            else
                tally->awake << tr("“%1” stays awake: %2.").arg(title, why_awake);
            // The count goes down even when the window has gone; only the last answer, with the
            // window still there, writes the status line.
            if (--tally->waiting > 0 || !self)
                return;
            QStringList lines{tally->slept == 1 ? tr("1 tab put to sleep.")
                                                : tr("%1 tabs put to sleep.").arg(tally->slept)};
            self->status->setText((lines + tally->awake).join(QLatin1Char(' ')));
            self->refresh();
        });
    }
}

void TabMemoryWindow::close_selected()
{
    // The views are collected in a vector of their own before the first one is closed, so the loop
    // does not depend on the list.
    for (QWebEngineView *view : selected_views())
        tabs.close(view);
    refresh();
}
