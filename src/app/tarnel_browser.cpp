/*
 * Builds a main window, connects its parts and takes it down again. The constructor's order
 * matters, as later steps use what earlier ones made: the web profile, settings, managers, the
 * private profile, the interface, the saved geometry and then the tabs. While the window is open,
 * it reacts to signals from the tab strip and from services shared between windows, and to its own
 * show, hide and state events. closeEvent() may refuse to close; once it accepts, the window is
 * deleted and the destructor removes the pages.
 */
#include "app/tarnel_browser.h"

#include "app/app_log.h"
#include "app/engine_flags.h"
#include "app/open_windows.h"
#include "app/readable_placeholders.h"
#include "app/screen_fit.h"
#include "app/theme_icon.h"
#include "browsing/browser_profile.h"
#include "browsing/everyday_keys.h"
#include "browsing/page_leaving.h"
#include "browsing/session_keeper.h"
#include "browsing/tab_manager.h"
#include "browsing/tab_sleep.h"
#include "browsing/tab_strip.h"
#include "compat/paint_apart.h"
#include "downloads/download_manager.h"
#include "page_requests/desktop_notifications.h"
#include "protection/enhanced_url_interceptor.h"
#include "protection/privacy_manager.h"
#include "protection/private_marker.h"
#include "protection/protection_switches.h"
#include "protection/security_manager.h"
#include "protection/shared_filter.h"
#include "protection/vpn_manager.h"
#include "settings/data_locations.h"
#include "settings/settings_stores.h"
#include "stores/enhanced_bookmarks_manager.h"
#include "stores/enhanced_history_manager.h"
#include "stores/enhanced_password_manager.h"
#include "stores/history_recorder.h"
#include "stores/password_bar.h"
#include "tools/ai_assistant.h"
#include "tools/performance_monitor.h"
#include "tools/usage_labels.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineView>

TarnelBrowser::TarnelBrowser(bool private_flag, const WindowState *restored)
    : QMainWindow(nullptr)
{
    // An accepted close deletes the window, so it has to be created with new, and pointers to it
    // go stale at that point.
    setAttribute(Qt::WA_DeleteOnClose);
    keep_placeholders_readable();
    setWindowTitle(QStringLiteral("Tarnel Browser"));
    setWindowIcon(browser_icon());
    // Only a starting place: load_settings() and a restored state below replace it where they have
    // something stored.
    setGeometry(100, 100, 1200, 800);

    setup_webengine_cache();

    settings = stores::open(stores::settings);
    theme_settings = stores::open(stores::themes);
    reload_protection_switches();

    // The first window starts reading the block lists all windows share.
    SharedFilter::instance();
    // Ownership is split: objects given `this` are deleted as children of the window, the others
    // by their unique_ptr members.
    history_manager = std::make_unique<EnhancedHistoryManager>();
    password_manager = std::make_unique<EnhancedPasswordManager>();
    bookmarks_manager = std::make_unique<EnhancedBookmarksManager>();
    download_manager = new DownloadManager(this);
    vpn_manager = std::make_unique<VPNManager>();
    privacy_manager = new PrivacyManager(this);
    ai_assistant = std::make_unique<AIAssistant>();
    performance_monitor = new PerformanceMonitor(this);
    connect(performance_monitor, &PerformanceMonitor::cpuUsageChanged, this, &TarnelBrowser::update_cpu_usage);
    connect(performance_monitor, &PerformanceMonitor::memoryUsageChanged, this, &TarnelBrowser::update_memory_usage);
    performance_monitor->start();

    // Set before setup_ui(), which marks a private window by it, and before the connections
    // further down that private windows do not get.
    private_mode = private_flag;
    if (private_flag)
        open_private_profile();

    setup_downloads();
    setup_ui();
    load_settings();
    // Comes after load_settings(), so that a restored window's own geometry wins over the one last
    // saved in the settings.
    if (restored) {
        restoreGeometry(restored->geometry);
        restoreState(restored->state);
    }
    // Follows both restores, since a stored geometry may come from a larger screen or one that is
    // no longer connected.
    fit_on_screen(this);
    // A restored state without tabs gets a fresh tab, just as a new window does.
    if (restored && !restored->tabs.empty())
        restore_tabs(*restored);
    else
        add_new_tab();
    apply_theme();

    if (!private_mode) {
        SessionKeeper &keeper = SessionKeeper::instance();
        // The keeper receives a function and not a copy of the state, so it can ask for the tabs
        // as they stand at the time. Private windows are not added and so do not offer it theirs.
        keeper.add(this, [this] { return session_state(); });
        connect(&keeper, &SessionKeeper::saveFailed, this, [this](const QString &problem) {
            status_bar->showMessage(tr("The open tabs could not be saved: %1").arg(problem), 5000);
        });
        connect(tab_widget->tabBar(), &QTabBar::tabMoved, this, &TarnelBrowser::note_session_change);
    }
    connect(&SharedFilter::instance(), &SharedFilter::lists_changed, this, &TarnelBrowser::report_list_problems);
    // Also called directly, because the lists are shared: an earlier window may have had them
    // loaded already, and the signal for that would not reach this one.
    report_list_problems();
    if (!history_manager->is_usable())
        report_history_problem(history_state_text());
    if (!private_mode) {
        connect(&HistoryRecorder::instance(), &HistoryRecorder::problem, this, &TarnelBrowser::report_history_problem);
        connect(&HistoryRecorder::instance(), &HistoryRecorder::saved, this, &TarnelBrowser::history_saved_again);
    }
    if (!QDir(web_cache_folder()).exists())
        status_bar->showMessage(
            tr("The web cache folder %1 could not be created; pages are cached in memory only.")
                .arg(web_cache_folder()));
}

// Left to Qt, the tab widget would be deleted in the base class's destructor, after this class's
// own members are gone.
TarnelBrowser::~TarnelBrowser()
{
    // closeEvent() stops the monitor too, but a window deleted without being closed comes only
    // through here.
    performance_monitor->stop();
    // The pages go first, while the private profile they were made on lives.
    delete tab_widget;
}

void TarnelBrowser::setup_webengine_cache()
{
    const QString cache_folder = web_cache_folder();
    // Only logged, as the status bar does not exist yet; the constructor's last check tells the
    // user.
    if (!QDir().mkpath(cache_folder))
        qCWarning(lcApp) << "cannot create the web cache folder" << cache_folder;
    // Has to come before browser_profile(): engine flags count only when given before the web
    // engine starts, and creating a profile starts it.
    set_engine_flags(cache_folder);
    QWebEngineProfile *profile = browser_profile();
    profile->setCachePath(cache_folder);
    profile->setPersistentStoragePath(cache_folder);
    install_cookie_policy(profile);
    DesktopNotifications::instance().present_for(profile);
    DesktopNotifications::instance().set_opener(&show_tab_of_site);
}

void TarnelBrowser::setup_ui()
{
    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto *layout = new QVBoxLayout(central);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *strip = new TabStrip(central);
    tab_widget = strip;
    paint_apart(strip->tabBar());
    connect(strip, &TabStrip::newTabRequested, this, &TarnelBrowser::open_tab_for_typing);
    connect(strip, &TabStrip::tabMenuRequested, this, &TarnelBrowser::show_tab_menu);
    connect(strip, &TabStrip::muteToggleRequested, this, &TarnelBrowser::toggle_tab_muted);
    connect(strip, &TabStrip::tabDraggedOut, this, &TarnelBrowser::move_tab_out);
    connect(tab_widget, &QTabWidget::tabCloseRequested, this, &TarnelBrowser::close_tab);
    connect(tab_widget, &QTabWidget::currentChanged, this, &TarnelBrowser::tab_changed);
    tab_manager = new TabManager(tab_widget, &QDateTime::currentDateTime, this);
    tab_sleep = new TabSleep(tab_widget, this);
    // The index is looked up when the signal comes, since tabs move and close and a remembered
    // index could point to another tab.
    connect(tab_sleep, &TabSleep::sleepChanged, strip,
            [strip](QWebEngineView *view, bool asleep) { strip->show_asleep(strip->indexOf(view), asleep); });
    setup_password_bar();
    // Gets the layout while it is still empty, so that what it adds there lies above the tab
    // widget.
    setup_import_offer(layout);
    layout->addWidget(tab_widget);

    status_bar = new QStatusBar(this);
    paint_apart(status_bar);
    setStatusBar(status_bar);
    cpu_label = new QLabel(QStringLiteral("CPU: 0%"), status_bar);
    memory_label = new QLabel(QStringLiteral("Memory: 0%"), status_bar);
    keep_width_steady(cpu_label);
    keep_width_steady(memory_label);
    status_bar->addPermanentWidget(cpu_label);
    status_bar->addPermanentWidget(memory_label);
    zoom_label = new QLabel(status_bar);
    zoom_label->setObjectName(QStringLiteral("ZoomIndicator"));
    zoom_label->hide();
    status_bar->addWidget(zoom_label);
    progress_bar = new QProgressBar(status_bar);
    progress_bar->setMaximumHeight(3);
    progress_bar->setTextVisible(false);
    progress_bar->hide();
    status_bar->addPermanentWidget(progress_bar);

    setup_toolbar();
    setup_menu();
    setup_page_requests();
    setup_page_leaving();
    install_everyday_keys(this);
    if (private_mode)
        mark_as_private(this);
}

// The present geometry and state serve as defaults, so with nothing stored the window stays as it
// is. restoreState() finds toolbars by name and can place only those that exist, so setup_ui() has
// to run first.
void TarnelBrowser::load_settings()
{
    restoreGeometry(settings->value(keys::window_geometry, saveGeometry()).toByteArray());
    restoreState(settings->value(keys::window_state, saveState()).toByteArray());
}

// The keys are not specific to a window, so the window closed last decides the geometry the next
// new one starts with.
void TarnelBrowser::save_settings()
{
    settings->setValue(keys::window_geometry, saveGeometry());
    settings->setValue(keys::window_state, saveState());
}

// A window starts where the user starts: typing an address. Focus takes only
// once the window is on screen.
void TarnelBrowser::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    sample_while_seen();
    // A show event can come again, for instance when a hidden window is shown once more; without
    // the flag the focus would then jump from the page to the address bar.
    if (!shown_before) {
        shown_before = true;
        focus_address_bar(url_bar);
    }
}

void TarnelBrowser::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    sample_while_seen();
}

void TarnelBrowser::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Minimising changes the window's state and need not bring a hide event, so it is handled here
    // as well.
    if (event->type() == QEvent::WindowStateChange)
        sample_while_seen();
}

void TarnelBrowser::closeEvent(QCloseEvent *event)
{
    // The questions below can leave the user free to press close again; a second close is refused
    // while the first is undecided.
    if (asking_before_close) {
        event->ignore();
        return;
    }
    // Put back on each way out, including the refusals; otherwise a window that once refused could
    // not be closed again.
    const QScopedValueRollback<bool> asking(asking_before_close, true);
    // The pages get a function that calls close() again, so a refusal now can still lead to a
    // close later. Because || stops at the first refusal, running downloads are not settled until
    // the pages agree.
    if (!page_leaving->may_close(tab_views(), [this] { close(); }) || !settle_running_downloads()) {
        event->ignore();
        return;
    }
    // Comes after the last point that can refuse, and while the tabs still exist, so the window's
    // state can still be read.
    if (!private_mode)
        SessionKeeper::instance().window_closing(this);
    save_settings();
    performance_monitor->stop();
    event->accept();
}
