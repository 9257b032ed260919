#pragma once

#include "downloads/download_entry.h"

#include <QDialog>

#include <functional>

class QProgressBar;
class QPushButton;
class QTreeWidget;

// One main window's download list: a row per download with its progress,
// size, start time, status and rate, a bar counting the ended downloads, and
// buttons to act on the selected entry. Closing it only hides it.
class DownloadManager : public QDialog
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit DownloadManager(QWidget *parent, Clock clock = &QDateTime::currentDateTime);
    // Cancels what still runs: no partial file outlives its list.
    ~DownloadManager() override;

    DownloadEntryPtr add_download(const QString &path, const QString &url,
                                  const QDateTime &started_at = QDateTime());
    void update_download(const DownloadEntryPtr &entry, qint64 received, qint64 total);
    void finish_download(const DownloadEntryPtr &entry, bool success = true);

    void pause_resume_download();
    void cancel_download();
    // Cancels every running download; the engine removes what it had written.
    void cancel_running();
    // Takes over the running downloads of `from`, rows and transfers, so
    // that they outlive `from`'s window.
    void adopt_running(DownloadManager &from);
    void open_file();
    void open_download_folder();
    void clear_completed();
    void clear_all_downloads();
    void update_button_states();
    void update_overall_progress();
    // Listed downloads that are still running.
    int running_count() const;
    // Running downloads whose transfer is still there to cancel or keep.
    int transferring_count() const;

    QList<DownloadEntryPtr> downloads;
    QTreeWidget *const downloads_list;
    QProgressBar *const overall_progress;
    QPushButton *const clear_all_btn;
    QPushButton *const open_btn;
    QPushButton *const open_folder_btn;
    QPushButton *const pause_btn;
    QPushButton *const cancel_btn;
    QPushButton *const clear_completed_btn;
    QPushButton *const close_btn;

signals:
    void downloadStarted(const DownloadEntryPtr &entry);
    void downloadFinished(const DownloadEntryPtr &entry, bool success);

protected:
    // The list is built with its window; it takes its place over that window
    // when it is first shown, wherever the window is by then.
    void showEvent(QShowEvent *event) override;
    // A list that outlives its window asks before its downloads are dropped.
    void closeEvent(QCloseEvent *event) override;

private:
    DownloadEntryPtr current_entry() const;
    void cancel_entry(const DownloadEntryPtr &entry);
    void store_record(const DownloadEntry &entry) const;
    void paint_row(const DownloadEntry &entry, const QColor &colour) const;
    void remove_entries(const std::function<bool(const DownloadEntry &)> &which);

    const Clock clock;
    bool placed_over_window = false;
};
