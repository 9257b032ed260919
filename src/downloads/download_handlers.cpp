// The main window's download intake and indicator.
#include "app/tarnel_browser.h"

#include "app/app_log.h"
#include "app/desktop_notify.h"
#include "app/open_windows.h"
#include "app/theme_icon.h"
#include "browsing/browser_profile.h"
#include "compat/download_signals.h"
#include "downloads/download_manager.h"
#include "downloads/download_router.h"
#include "downloads/download_rules.h"
#include "downloads/reserved_targets.h"
#include "downloads/running_downloads.h"
#include "settings/data_locations.h"
#include "settings/preference_reads.h"
#include "settings/settings_stores.h"

#include <QApplication>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>

void TarnelBrowser::setup_downloads()
{
    // A private window takes the downloads of its own profile (see
    // open_private_profile), never those of the shared one.
    if (!private_mode)
        take_downloads_of(browser_profile());
    // A failure is only logged here; handle_download_request tries again for each download it
    // names itself.
    if (!QDir().mkpath(download_folder()))
        qCWarning(lcApp) << "cannot create the download folder" << download_folder();
}

void TarnelBrowser::take_downloads_of(QWebEngineProfile *profile)
{
    // A profile can serve several windows, so the router gets a test for whether the page is shown
    // in this window along with the action to take.
    DownloadRouter::of(profile)->add_taker(
        {this, [this](QWebEnginePage *page) { return shows_page(page); },
         [this](DownloadItem *item) { handle_download_request(item); }});
}

bool TarnelBrowser::shows_page(QWebEnginePage *page) const
{
    const QList<QWebEngineView *> views = tab_views();
    return std::any_of(views.begin(), views.end(), [page](QWebEngineView *view) { return view->page() == page; });
}

// Settles the target path first, then reserves it, lists the download, connects its signals and
// only then accepts it. The ways out before the reservation leave nothing to undo.
void TarnelBrowser::handle_download_request(DownloadItem *item)
{
    // A page save already has the path the user chose (see save_page).
    if (item->isSavePageDownload())
        return;
    const QString name = safe_file_name(item->suggestedFileName());
    const auto stored = stores::open(stores::settings);
    const QString folder = stored_download_folder();

    QString target;
    if (stored->value(keys::download_ask, false).toBool()) {
        target = QFileDialog::getSaveFileName(this, QStringLiteral("Save File"), QDir(folder).filePath(name),
                                              QStringLiteral("All Files (*)"));
        // The user closed the dialog without choosing: the transfer is cancelled, and nothing was
        // listed or reserved.
        if (target.isEmpty()) {
            item->cancel();
            return;
        }
    } else {
        // The folder may have been removed or changed in the preferences since the window was set
        // up.
        if (!QDir().mkpath(folder)) {
            qCWarning(lcApp) << "cannot create the download folder" << folder;
            status_bar->showMessage(QStringLiteral("Cannot save downloads in %1").arg(folder), 3000);
            item->cancel();
            return;
        }
        // A file on disk is not the only sign that a name is taken. Of two downloads of report.pdf
        // started together, the first may have written nothing yet, and only its reservation keeps
        // the second off the same path.
        target = free_file_path(folder, name, [](const QString &path) {
            return QFileInfo::exists(path) || reserved_targets::contains(path);
        });
    }
    // Held until download_finished releases it, however the transfer ends.
    reserved_targets::reserve(target);

    const DownloadEntryPtr entry = download_manager->add_download(target, item->url().toString());
    entry->transfer = item;
    // Both connections are made before accept(), so that no early signal is missed. Their lambdas
    // share ownership of the entry, which keeps the record alive while the transfer can still
    // report.
    on_download_finished(item, this, [this, item, entry] { download_finished(item, entry); });
    on_download_progress(item, this,
            [this, entry](qint64 received, qint64 total) { download_progress(received, total, entry); });
    // The engine takes a new folder and name only before accept(), and wants the path in two
    // parts.
    item->setDownloadDirectory(QFileInfo(target).absolutePath());
    item->setDownloadFileName(QFileInfo(target).fileName());
    item->accept();

    if (!download_manager->isVisible())
        show_downloads();
    // A link that opened a tab only to download leaves nothing to see.
    QTimer::singleShot(0, this, [this, page = QPointer<QWebEnginePage>(item->page())] { close_empty_tab_of(page); });
}

void TarnelBrowser::close_empty_tab_of(QWebEnginePage *page)
{
    // Called from the event loop after the request was handled, when the page may already be gone
    // and the pointer null. A window's only tab stays, even if empty.
    if (!page || tab_widget->count() < 2)
        return;
    for (QWebEngineView *view : tab_views()) {
        // An empty history means that the tab never loaded a page of its own.
        if (view->page() == page && view->history()->count() == 0)
            close_tab_of(view);
    }
}

void TarnelBrowser::download_progress(qint64 received, qint64 total, const DownloadEntryPtr &entry)
{
    download_manager->update_download(entry, received, total);
    // The engine gives -1 as the total when the size is unknown; received is then never below it,
    // so no percentage is shown. The message also stops once both counts are equal.
    if (received < total)
        status_bar->showMessage(QStringLiteral("Downloading: %1%").arg(download_percent(received, total)), 2000);
}

void TarnelBrowser::download_finished(DownloadItem *item, const DownloadEntryPtr &entry)
{
    // Released before the result is looked at, so that a failed or cancelled download frees its
    // name too.
    reserved_targets::release(entry->download_info.path);
    // Cancelled and interrupted transfers both end here as not completed, and get the same
    // message.
    const bool success = item->state() == DownloadItem::DownloadCompleted;
    download_manager->finish_download(entry, success);
    if (!success) {
        status_bar->showMessage(QStringLiteral("Download failed"), 3000);
        return;
    }
    status_bar->showMessage(QStringLiteral("Download completed"), 3000);
    if (settings->value(keys::download_notifications, true).toBool())
        show_download_notification(entry);
}

void TarnelBrowser::show_download_notification(const DownloadEntryPtr &entry)
{
    const QString text = QStringLiteral("'%1' has been downloaded").arg(QFileInfo(entry->download_info.path).fileName());
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a tray, the desktop's notification service; a message box,
        // which waits for a click, only where there is neither.
        auto *sent = new QDBusPendingCallWatcher(
            send_desktop_notice({0, QStringLiteral("Download Complete"), text, {}, {}}), this);
        // The answer comes later, through the event loop, so the window is not held up while the
        // service is asked. An error in it is what brings up the message box.
        connect(sent, &QDBusPendingCallWatcher::finished, this, [this, text](QDBusPendingCallWatcher *call) {
            call->deleteLater();
            if (!call->isError())
                return;
            qCInfo(lcApp) << "no desktop notification service:" << call->error().message();
            QMessageBox::information(this, QStringLiteral("Download Complete"), text);
        });
        return;
    }
    auto *tray = new QSystemTrayIcon(windowIcon(), this);
    tray->show();
    tray->showMessage(QStringLiteral("Download Complete"), text, QSystemTrayIcon::Information, 3000);
}

void TarnelBrowser::update_download_indicator()
{
    const int active = download_manager->running_count();
    download_indicator->setPixmap(indicator_pixmap(QStringLiteral("folder-downloads")));
    download_indicator->setToolTip(active > 0 ? QStringLiteral("%1 active download(s)").arg(active)
                                              : QStringLiteral("No active downloads"));
    // An empty style sheet gives the indicator its normal colour back.
    download_indicator->setStyleSheet(active > 0 ? QStringLiteral("color: #4a90e2;") : QString());
}

void TarnelBrowser::show_downloads()
{
    download_manager->show();
    // show() alone would leave a list that is already open behind other windows.
    download_manager->raise();
    download_manager->activateWindow();
}

// Returns true when nothing stands in the way any more: no transfer was running, or the user had
// them cancelled or handed to another list. False means that the user chose to stay.
bool TarnelBrowser::settle_running_downloads()
{
    const int running = download_manager->transferring_count();
    if (running == 0)
        return true;
    // A private window's downloads end with its profile: they cannot be kept.
    switch (ask_about_running_downloads(this, running, !private_mode)) {
    case RunningDownloads::stay:
        return false;
    case RunningDownloads::cancel:
        download_manager->cancel_running();
        return true;
    case RunningDownloads::keep:
        // Leaves the switch for the handover below.
        break;
    }
    // The running entries need a list that outlives this window: that of another window that is
    // not private, or a new one.
    DownloadManager *heir = other_download_list();
    if (!heir) {
        // The last window: its list stays open, and the browser with it.
        heir = new DownloadManager(nullptr);
        // The new list has no parent to delete it, so it deletes itself when closed.
        heir->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Handed over before the caller goes on, while this window's own list still exists.
    heir->adopt_running(*download_manager);
    heir->show();
    heir->raise();
    return true;
}

DownloadManager *TarnelBrowser::other_download_list() const
{
    for (TarnelBrowser *window : open_main_windows()) {
        // Private windows are passed over, so ordinary downloads do not end up in a private
        // window's list.
        if (window != this && !window->private_mode)
            return window->download_manager;
    }
    return nullptr;
}
