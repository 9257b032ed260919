/*
 * Keeps one list entry per download, shared between the `downloads` vector, a tree row and the
 * callbacks that report on its transfer. add_download creates the entry, update_download refreshes
 * it as bytes arrive, and finish_download closes it; the buttons act on whichever entry owns the
 * current row. Each change to an entry's record is followed by store_record, because the row holds
 * its own copy. An entry can outlive its row, so code reached from a transfer has to check `row`
 * and `progress` before using them. Times come from the injected `clock`, which rates and start
 * times depend on.
 */
#include "downloads/download_manager.h"

#include "app/screen_fit.h"
#include "compat/download_signals.h"
#include "downloads/download_rules.h"
#include "downloads/reserved_targets.h"
#include "downloads/running_downloads.h"
#include "settings/data_locations.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The order has to match the header labels set in the constructor. ColumnCount stays last, since
// paint_row uses it as its loop bound.
enum Column { FileColumn, ProgressColumn, SizeColumn, TimeColumn, StatusColumn, SpeedColumn, ColumnCount };

const QColor success_colour(220, 255, 220);
const QColor failure_colour(255, 220, 220);
const QColor cancel_colour(255, 240, 240);
const QColor row_text_colour(0, 0, 0);

// `elapsed_ms` must be above 0; both callers check this before calling. 1000 bytes in 500 ms give
// 2000 bytes per second.
double bytes_per_second(qint64 bytes, qint64 elapsed_ms)
{
    return double(bytes) / (double(elapsed_ms) / 1000.0);
}

// 1536 bytes per second read as "1.5 KB/s".
QString speed_text(double bytes_per_second)
{
    return format_size(bytes_per_second) + QStringLiteral("/s");
}

// More than half a second between two rate computations.
constexpr qint64 rate_interval_ms = 500;

}  // namespace

// The widgets are created without a parent; adding them to the layouts below hands them to the
// dialog, which then deletes them.
DownloadManager::DownloadManager(QWidget *parent, Clock clock)
    : QDialog(parent)
    , downloads_list(new QTreeWidget)
    , overall_progress(new QProgressBar)
    , clear_all_btn(new QPushButton(QStringLiteral("Clear All")))
    , open_btn(new QPushButton(QStringLiteral("Open")))
    , open_folder_btn(new QPushButton(QStringLiteral("Open Folder")))
    , pause_btn(new QPushButton(QStringLiteral("Pause")))
    , cancel_btn(new QPushButton(QStringLiteral("Cancel")))
    , clear_completed_btn(new QPushButton(QStringLiteral("Clear Completed")))
    , close_btn(new QPushButton(QStringLiteral("Close")))
    , clock(std::move(clock))
{
    // Lets the entry pointer travel in queued signal connections, which need a registered type.
    qRegisterMetaType<DownloadEntryPtr>();
    setWindowTitle(QStringLiteral("Downloads"));
    resize(900, 500);
    setModal(false);

    auto *layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Downloads"));
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    header->addWidget(title);
    header->addStretch();
    header->addWidget(clear_all_btn);
    layout->addLayout(header);

    downloads_list->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Progress"), QStringLiteral("Size"),
                                     QStringLiteral("Time"), QStringLiteral("Status"), QStringLiteral("Speed")});
    downloads_list->header()->setSectionResizeMode(FileColumn, QHeaderView::Stretch);
    downloads_list->setAlternatingRowColors(true);
    downloads_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    downloads_list->setRootIsDecorated(false);
    layout->addWidget(downloads_list);
    overall_progress->hide();
    layout->addWidget(overall_progress);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {open_btn, open_folder_btn, pause_btn, cancel_btn, clear_completed_btn, close_btn}) {
        // Push buttons in a dialog are auto-default, so Enter could press one; this turns that off
        // for the bottom row.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    // Nothing is selected yet, so the buttons that need an entry start disabled;
    // update_button_states takes over at the first selection change. Open Folder needs no entry
    // and stays enabled.
    open_btn->setEnabled(false);
    pause_btn->setEnabled(false);
    cancel_btn->setEnabled(false);

    connect(clear_all_btn, &QPushButton::clicked, this, &DownloadManager::clear_all_downloads);
    connect(open_btn, &QPushButton::clicked, this, &DownloadManager::open_file);
    connect(open_folder_btn, &QPushButton::clicked, this, &DownloadManager::open_download_folder);
    connect(pause_btn, &QPushButton::clicked, this, &DownloadManager::pause_resume_download);
    connect(cancel_btn, &QPushButton::clicked, this, &DownloadManager::cancel_download);
    connect(clear_completed_btn, &QPushButton::clicked, this, &DownloadManager::clear_completed);
    connect(close_btn, &QPushButton::clicked, this, &QDialog::accept);
    connect(downloads_list, &QTreeWidget::itemSelectionChanged, this, &DownloadManager::update_button_states);
}

// The row receives a copy of the record, not a reference to it. Whoever changes `download_info`
// calls this afterwards, or the row's data goes stale. It does nothing once the row has been
// removed.
void DownloadManager::store_record(const DownloadEntry &entry) const
{
    if (entry.row)
        entry.row->setData(FileColumn, Qt::UserRole, QVariant::fromValue(entry.download_info));
}

void DownloadManager::paint_row(const DownloadEntry &entry, const QColor &colour) const
{
    if (!entry.row)
        return;
    // The row colours are light in every theme, so their text is dark.
    for (int column = 0; column < ColumnCount; ++column) {
        entry.row->setBackground(column, colour);
        entry.row->setForeground(column, row_text_colour);
    }
}

// An invalid `started_at` means the download starts now. A valid one, as adopt_running passes,
// only affects the shown time: the rate fields still begin at the present moment.
DownloadEntryPtr DownloadManager::add_download(const QString &path, const QString &url, const QDateTime &started_at)
{
    const QDateTime now = clock();
    auto entry = std::make_shared<DownloadEntry>();
    DownloadInfo &info = entry->download_info;
    info.path = path;
    info.url = url;
    info.started_at = started_at.isValid() ? started_at : now;
    info.last_update = now;
    info.rate_from = now;

    entry->row = new QTreeWidgetItem(downloads_list);
    entry->row->setText(FileColumn, QFileInfo(path).fileName());
    entry->row->setText(SizeColumn, QStringLiteral("Unknown"));
    entry->row->setText(TimeColumn, info.started_at.toString(QStringLiteral("HH:mm:ss")));
    entry->row->setText(StatusColumn, QStringLiteral("Starting..."));
    entry->row->setText(SpeedColumn, QStringLiteral("0 KB/s"));
    entry->progress = new QProgressBar;
    entry->progress->setValue(0);
    entry->progress->setTextVisible(true);
    // The row must already be in the tree for this call, and the tree takes ownership of the bar.
    // `entry->progress` is therefore only a borrowed pointer that must be cleared when the bar
    // goes.
    downloads_list->setItemWidget(entry->row, ProgressColumn, entry->progress);
    store_record(*entry);

    downloads.append(entry);
    // Emitted once the entry is listed and its record stored, so a slot can look it up in
    // `downloads`.
    emit downloadStarted(entry);
    return entry;
}

// Called for each progress report, also after the row has been cleared away. The byte counts are
// recorded in every case, while the row is only touched when the total is known.
void DownloadManager::update_download(const DownloadEntryPtr &entry, qint64 received, qint64 total)
{
    DownloadInfo &info = entry->download_info;
    const QDateTime now = clock();
    const qint64 elapsed_ms = info.last_update.msecsTo(now);
    // Reports can come in quick bursts, and a rate over a few milliseconds would jump about. Until
    // the interval has passed, the old speed and the old baseline both stay, so the next rate
    // covers the whole span. With 524288 more bytes after 1000 ms the speed becomes 524288, shown
    // as "512.0 KB/s"; a report after 400 ms changes neither.
    if (elapsed_ms > rate_interval_ms) {
        info.speed = bytes_per_second(received - info.last_received, elapsed_ms);
        info.last_update = now;
        info.last_received = received;
    }
    info.received = received;
    info.total = total;
    // A total of 0 or less means the size is unknown. The check also protects download_percent,
    // which divides by the total.
    if (total > 0 && entry->row) {
        if (entry->progress)
            entry->progress->setValue(download_percent(received, total));
        entry->row->setText(SizeColumn, format_size(double(total)));
        entry->row->setText(SpeedColumn, speed_text(info.speed));
        // Each sized report rewrites the status, so the flags are consulted here; otherwise a
        // report arriving after a pause or cancel would put "Downloading" back.
        entry->row->setText(StatusColumn, info.paused     ? QStringLiteral("Paused")
                                          : info.canceled ? QStringLiteral("Canceled")
                                                          : QStringLiteral("Downloading"));
    }
    store_record(*entry);
    update_overall_progress();
}

// Ends an entry for success, failure and cancellation alike. The flag is set first because
// update_overall_progress counts `finished` entries, whatever their outcome.
void DownloadManager::finish_download(const DownloadEntryPtr &entry, bool success)
{
    DownloadInfo &info = entry->download_info;
    info.finished = true;
    // A download quicker than one rate interval never had a rate; each shows
    // its average, since it was last resumed.
    const qint64 elapsed_ms = info.rate_from.msecsTo(clock());
    // The zero check keeps the division valid when the clock has not moved. For a download resumed
    // at 2000000 bytes that ends at 5000000 three seconds later, 3000000 / 3 gives 1000000 bytes
    // per second, shown as "976.6 KB/s". Bytes from before the resume are left out because their
    // time is left out too.
    if (success && elapsed_ms > 0) {
        // The last progress report may have come before the final bytes, so a known total is
        // preferred to the last received count.
        const qint64 received = info.total > 0 ? info.total : info.received;
        info.speed = bytes_per_second(received - info.received_at_rate_from, elapsed_ms);
        if (entry->row)
            entry->row->setText(SpeedColumn, speed_text(info.speed));
    }
    if (entry->row) {
        // A transfer the user canceled ended as asked, not by a fault.
        const bool canceled = !success && info.canceled;
        entry->row->setText(StatusColumn, success    ? QStringLiteral("Completed")
                                          : canceled ? QStringLiteral("Canceled")
                                                     : QStringLiteral("Failed"));
        paint_row(*entry, success ? success_colour : canceled ? cancel_colour : failure_colour);
        if (entry->progress) {
            // The tree disposes of the bar it owns, so the pointer is cleared at once to keep a
            // late update_download from writing to it.
            downloads_list->removeItemWidget(entry->row, ProgressColumn);
            entry->progress = nullptr;
        }
    }
    store_record(*entry);
    update_overall_progress();
    // Emitted last, so that slots see the final record, row and overall count.
    emit downloadFinished(entry, success);
}

// Finds the entry by comparing row pointers, and gives null when no row is current. The returned
// shared pointer keeps the entry alive even if the list drops it meanwhile.
DownloadEntryPtr DownloadManager::current_entry() const
{
    QTreeWidgetItem *row = downloads_list->currentItem();
    for (const DownloadEntryPtr &entry : downloads) {
        if (row && entry->row == row)
            return entry;
    }
    return nullptr;
}

// One button serves both directions: the flag is flipped first, and the transfer call, status and
// button text all follow from its new value.
void DownloadManager::pause_resume_download()
{
    const DownloadEntryPtr entry = current_entry();
    if (!entry || !is_running(entry->download_info))
        return;
    DownloadInfo &info = entry->download_info;
    info.paused = !info.paused;
    // Resuming restarts the span that finish_download averages over, so time spent paused does not
    // lower the final speed.
    if (!info.paused) {
        info.rate_from = clock();
        info.received_at_rate_from = info.received;
    }
    if (entry->transfer)
        info.paused ? entry->transfer->pause() : entry->transfer->resume();
    // The row needs no check here: current_entry found the entry through its row.
    entry->row->setText(StatusColumn, info.paused ? QStringLiteral("Paused") : QStringLiteral("Downloading"));
    pause_btn->setText(info.paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    store_record(*entry);
}

void DownloadManager::cancel_download()
{
    cancel_entry(current_entry());
}

DownloadManager::~DownloadManager()
{
    // Must happen in this body, while the tree still exists, because cancel_entry writes to the
    // rows. The base class destructor deletes the child widgets later.
    cancel_running();
}

void DownloadManager::cancel_running()
{
    for (const DownloadEntryPtr &entry : downloads) {
        if (is_running(entry->download_info))
            cancel_entry(entry);
    }
}

// `from` must be a different manager, since add_download appends to this list while the loop walks
// the other one. A running entry without a transfer has nothing to hand over and is passed by.
void DownloadManager::adopt_running(DownloadManager &from)
{
    for (const DownloadEntryPtr &entry : from.downloads) {
        if (!is_running(entry->download_info) || !entry->transfer)
            continue;
        DownloadItem *item = entry->transfer;
        // The old window's handlers let go of the transfer; this list's take it.
        QObject::disconnect(item, nullptr, from.parentWidget(), nullptr);
        const DownloadEntryPtr moved = add_download(entry->download_info.path, entry->download_info.url,
                                                    entry->download_info.started_at);
        // add_download set the rate start to now. Restoring both values together keeps the final
        // average spanning the whole time since the start or last resume, with the matching byte
        // count.
        moved->download_info.rate_from = entry->download_info.rate_from;
        moved->download_info.received_at_rate_from = entry->download_info.received_at_rate_from;
        moved->transfer = item;
        // Fills the new row straight away from the item's current counts, rather than leaving
        // "Starting..." until the next progress report.
        update_download(moved, item->receivedBytes(), item->totalBytes());
        on_download_progress(item, this,
                [this, moved](qint64 received, qint64 total) { update_download(moved, received, total); });
        // The lambdas hold `moved` by shared pointer, so the entry stays valid for them even when
        // its row is cleared from the list. The path is released before finish_download, so a slot
        // on downloadFinished already finds it free.
        on_download_finished(item, this, [this, item, moved] {
            reserved_targets::release(moved->download_info.path);
            finish_download(moved, item->state() == DownloadItem::DownloadCompleted);
        });
        // Left behind in the old list as handed over, not as running.
        entry->download_info.canceled = true;
        // With no transfer here, canceling or destroying the old list cannot stop the download
        // that has moved.
        entry->transfer = nullptr;
    }
}

void DownloadManager::closeEvent(QCloseEvent *event)
{
    // Under a parent window, or with no transfer left to lose, closing needs no question.
    if (parentWidget() || transferring_count() == 0) {
        QDialog::closeEvent(event);
        return;
    }
    // Keeping is not offered, because no other list would take the downloads over. The answer is
    // therefore either to stay, which ignores the event, or to cancel and close.
    if (ask_about_running_downloads(this, transferring_count(), false) == RunningDownloads::stay) {
        event->ignore();
        return;
    }
    cancel_running();
    QDialog::closeEvent(event);
}

// Accepts null, so cancel_download can pass current_entry() unchecked. A finished entry keeps its
// outcome.
void DownloadManager::cancel_entry(const DownloadEntryPtr &entry)
{
    if (!entry || entry->download_info.finished)
        return;
    // Flag, row and record are all set before the transfer is told to stop. However soon the end
    // is reported, finish_download then finds `canceled` set and shows "Canceled" instead of
    // "Failed".
    entry->download_info.canceled = true;
    entry->row->setText(StatusColumn, QStringLiteral("Canceled"));
    paint_row(*entry, cancel_colour);
    store_record(*entry);
    if (entry->transfer)
        entry->transfer->cancel();
}

void DownloadManager::open_file()
{
    const DownloadEntryPtr entry = current_entry();
    // The existence check is repeated although the button had it too: the file may have been moved
    // or deleted since the selection last changed.
    if (entry && entry->download_info.finished && QFileInfo::exists(entry->download_info.path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(entry->download_info.path));
}

void DownloadManager::open_download_folder()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(download_folder()));
}

// Removes the entries for which `which` returns true. It walks backwards, so removeAt shifts only
// positions already visited.
void DownloadManager::remove_entries(const std::function<bool(const DownloadEntry &)> &which)
{
    for (int i = downloads.size() - 1; i >= 0; --i) {
        const DownloadEntryPtr entry = downloads.at(i);
        if (!which(*entry))
            continue;
        // The entry lives on for its transfer; only its row goes.
        delete entry->row;
        // update_download and finish_download may still be called for this entry; they test these
        // two pointers to know that nothing is left to draw.
        entry->row = nullptr;
        entry->progress = nullptr;
        downloads.removeAt(i);
    }
    update_overall_progress();
}

void DownloadManager::clear_completed()
{
    // The test is "not running" rather than "succeeded", so the rows to clear are not limited to
    // successful downloads.
    remove_entries([](const DownloadEntry &entry) { return !is_running(entry.download_info); });
}

void DownloadManager::clear_all_downloads()
{
    remove_entries([](const DownloadEntry &) { return true; });
}

// Runs on each selection change. The Pause button is shared by all rows, so its text has to be set
// again for the newly selected entry.
void DownloadManager::update_button_states()
{
    const DownloadEntryPtr entry = current_entry();
    if (!entry) {
        open_btn->setEnabled(false);
        pause_btn->setEnabled(false);
        cancel_btn->setEnabled(false);
        return;
    }
    const DownloadInfo &info = entry->download_info;
    open_btn->setEnabled(info.finished && QFileInfo::exists(info.path));
    pause_btn->setEnabled(is_running(info));
    cancel_btn->setEnabled(is_running(info));
    pause_btn->setText(info.paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
}

// Narrower than running_count: an entry without a transfer has nothing to cancel and gives
// closeEvent no reason to ask.
int DownloadManager::transferring_count() const
{
    return int(std::count_if(downloads.begin(), downloads.end(), [](const DownloadEntryPtr &entry) {
        return is_running(entry->download_info) && entry->transfer;
    }));
}

int DownloadManager::running_count() const
{
    return int(std::count_if(downloads.begin(), downloads.end(),
                             [](const DownloadEntryPtr &entry) { return is_running(entry->download_info); }));
}

void DownloadManager::update_overall_progress()
{
    const int total_downloads = downloads.size();
    // Hidden rather than set to 0, since a progress bar with a maximum of 0 shows as a busy
    // indicator.
    if (total_downloads == 0) {
        overall_progress->hide();
        return;
    }
    const int completed = int(std::count_if(downloads.begin(), downloads.end(),
                                            [](const DownloadEntryPtr &entry) { return entry->download_info.finished; }));
    // The maximum goes first because QProgressBar ignores a value outside its range: with an old
    // maximum of 1, a value of 2 would be dropped. Two ended downloads out of three read
    // "Completed: 2/3".
    overall_progress->setMaximum(total_downloads);
    overall_progress->setValue(completed);
    overall_progress->setFormat(QStringLiteral("Completed: %1/%2").arg(completed).arg(total_downloads));
    overall_progress->setTextVisible(true);
    overall_progress->show();
}

void DownloadManager::showEvent(QShowEvent *event)
{
    // Only the first show places the dialog; later ones leave it where the user has moved it.
    if (!placed_over_window) {
        placed_over_window = true;
        place_over_parent(this, size());
    }
    QDialog::showEvent(event);
}
