#pragma once

#include "browsing/session_store.h"
#include "downloads/download_entry.h"

#include <QHash>
#include <QMainWindow>
#include <QUrl>
#include <QWebEnginePage>

#include <memory>
#include <optional>

class AdvancedWebView;
class AIAssistant;
class BlockingShield;
class DownloadManager;
class EnhancedBookmarksManager;
class EnhancedHistoryManager;
class EnhancedPasswordManager;
class PageLeaving;
class PageRequests;
class PasswordBar;
class PopupBlocker;
class TabSleep;
class PerformanceMonitor;
class PrivacyManager;
class QAction;
class QBoxLayout;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QSettings;
class QStatusBar;
class QTabWidget;
class QTextEdit;
class QTreeWidget;
class QWebEngineProfile;
class QWebEngineView;
class ReadingModeWebView;
class SecurityManager;
class StopButton;
class TabManager;
class VPNManager;

// The main window: it owns the managers and carries every user-facing
// handler. Handlers stay short and live beside their feature; this class's own
// file keeps construction, layout and closing. The window deletes itself once
// closed, which ends its pages and everything they were doing.
class TarnelBrowser : public QMainWindow
{
    Q_OBJECT

public:
    // With `restored`, the window shows those tabs instead of the home page.
    explicit TarnelBrowser(bool private_flag = false, const WindowState *restored = nullptr);
    ~TarnelBrowser() override;

    void setup_webengine_cache();
    void setup_ui();

    // Download intake
    void setup_downloads();
    void handle_download_request(DownloadItem *item);
    void download_progress(qint64 received, qint64 total, const DownloadEntryPtr &entry);
    void download_finished(DownloadItem *item, const DownloadEntryPtr &entry);
    void show_download_notification(const DownloadEntryPtr &entry);
    void update_download_indicator();
    void show_downloads();

    void setup_toolbar();
    void setup_menu();

    // Tabs
    AdvancedWebView *add_new_tab(const QUrl &address = QUrl(),
                                 const QString &title = QStringLiteral("New Tab"),
                                 bool private_flag = false);
    void close_tab(int index);
    void tab_changed(int index);

    // Address bar navigation and search
    void navigate_back();
    void navigate_forward();
    void reload_page();
    void go_home();
    // Without an address, navigates to what the address bar's text stands for.
    void navigate_to_url(const std::optional<QUrl> &address = std::nullopt);
    QString get_search_url(const QString &engine, const QString &query) const;

    // Page events, each acting on the view that sent it
    void update_progress(int progress);
    void page_loaded(QWebEngineView *view, bool success);
    void update_title(QWebEngineView *view, const QString &title);
    void update_url(QWebEngineView *view, const QUrl &url);
    void update_favicon(QWebEngineView *view, const QIcon &icon);

    // History window
    void show_history();
    void clear_history();
    void search_history(const QString &text, QListWidget *list);
    void clear_history_dialog(QDialog *history_window);

    // Bookmark dialogs
    void add_bookmark();
    void show_bookmarks();
    void open_bookmark(QTreeWidget *tree, QDialog *window);
    void delete_bookmark(QTreeWidget *tree);

    QWebEngineView *current_web_view() const;
    // The views of every tab, left to right.
    QList<QWebEngineView *> tab_views() const;
    void load_settings();
    void save_settings();

    // Themes
    void apply_theme();
    void apply_dark_theme();
    void apply_light_theme();
    void apply_blue_theme();

    // Page tools
    void toggle_reading_mode();
    void open_ai_assistant();
    void show_ai_dialog(const QString &html);
    void ask_ai_question(const QString &question, const QString &context, QTextEdit *answer_box);
    void update_cpu_usage(double usage);
    void update_memory_usage(double usage);
    // Every tab of every window with what its renderer costs.
    void show_tab_memory();
    void toggle_vpn();

    // Page and window commands
    void new_window();
    void open_file();
    void save_page();
    void print_page();
    void cut();
    void copy();
    void paste();
    void find_text();
    void zoom_in();
    void zoom_out();
    void reset_zoom();
    void toggle_fullscreen();
    void show_extensions();
    void show_developer_tools();
    void show_about();

    // A tab the user asked for: on the home page, with the focus in the
    // address bar, ready for typing.
    void open_tab_for_typing();

    // Session
    WindowState session_state() const;
    void reopen_closed_tab();
    void reopen_closed_window();
    void import_from_another_browser();

    // Tab comforts
    void duplicate_tab(int index);
    void toggle_tab_muted(int index);
    void show_tab_menu(int index, const QPoint &global_position);
    // A tab dragged out of the strip: onto another window's strip it moves
    // there, elsewhere it opens in a new window; with its history either way.
    void move_tab_out(int index, const QPoint &global_position);
    // F3 and Shift+F3: the last search of Find, again.
    void find_again(bool backward);

    // Preferences
    void show_settings();
    void browse_download_path(QLineEdit *field);

    // Private windows and data clearing
    void new_private_window();
    void show_privacy_settings();
    void clear_browsing_data(bool history, bool cookies, bool cache);
    void save_privacy_settings(bool do_not_track, bool https_only, QDialog *dialog);

    // Saved logins on pages
    void show_saved_passwords();

    std::unique_ptr<QSettings> settings;
    std::unique_ptr<QSettings> theme_settings;
    std::unique_ptr<EnhancedHistoryManager> history_manager;
    std::unique_ptr<EnhancedPasswordManager> password_manager;
    std::unique_ptr<EnhancedBookmarksManager> bookmarks_manager;
    DownloadManager *download_manager = nullptr;
    std::unique_ptr<VPNManager> vpn_manager;
    PrivacyManager *privacy_manager = nullptr;
    std::unique_ptr<AIAssistant> ai_assistant;
    PerformanceMonitor *performance_monitor = nullptr;
    bool private_mode = false;
    // Released after the views: a profile must outlive every page made on it.
    std::unique_ptr<QWebEngineProfile> private_profile;

    QTabWidget *tab_widget = nullptr;
    TabManager *tab_manager = nullptr;
    QStatusBar *status_bar = nullptr;
    QLabel *cpu_label = nullptr;
    QLabel *memory_label = nullptr;
    QLabel *zoom_label = nullptr;  // the page's zoom while it is not 100 %
    QProgressBar *progress_bar = nullptr;
    PasswordBar *password_bar = nullptr;
    // Full screen, sign-ins, certificates and permissions the pages ask for.
    PageRequests *page_requests = nullptr;
    StopButton *stop_button = nullptr;  // Reload's place while a page loads
    PageLeaving *page_leaving = nullptr;  // asks pages before they close
    PopupBlocker *popup_blocker = nullptr;  // windows pages open unasked
    TabSleep *tab_sleep = nullptr;  // background tabs frozen and asleep
    BlockingShield *blocking_shield = nullptr;  // what the lists blocked on the page

    QAction *back_btn = nullptr;
    QAction *forward_btn = nullptr;
    QAction *reload_btn = nullptr;
    QAction *home_btn = nullptr;
    QLineEdit *url_bar = nullptr;
    QLabel *security_indicator = nullptr;
    QLabel *download_indicator = nullptr;
    QAction *reading_btn = nullptr;
    QAction *ai_btn = nullptr;
    QAction *vpn_btn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Asks what becomes of the window's running downloads; false to stay open.
    bool settle_running_downloads();
    DownloadManager *other_download_list() const;

private:
    QWebEngineProfile *profile_for_new_tab(bool private_flag);
    AdvancedWebView *new_tab_view(bool private_flag);
    void open_private_profile();
    void insert_tab(AdvancedWebView *view, const QString &title, bool background = false);
    bool is_current(const QWebEngineView *view) const;
    QUrl shown_address(const QWebEngineView *view, const QUrl &url) const;
    void show_failure(QWebEngineView *view);
    // True when the user chose to print.
    bool print_view(QWebEngineView *view);
    void print_asked_by_page(QWebEngineView *view);
    // Says in the status bar what a block list had to leave out.
    void report_list_problems();
    void leave_reading_mode(ReadingModeWebView *reading_view);
    TabState tab_state(int index) const;
    void restore_tabs(const WindowState &state);
    void load_if_unloaded(QWebEngineView *view);
    void remember_closed_tab(int index);
    // Takes a tab out of the strip for good, without keeping it as closed.
    void remove_tab(int index);
    void open_tab_state(const TabState &tab, int index);
    void show_tab_audio(QWebEngineView *view);
    void find_in_page(const QString &text, bool backward);
    void zoom_changed(QWebEngineView *view);
    void apply_site_zoom(QWebEngineView *view);
    void show_zoom(QWebEngineView *view);
    void submit_address();
    void note_session_change();
    void take_downloads_of(QWebEngineProfile *profile);
    bool shows_page(QWebEnginePage *page) const;
    void record_visit(const QString &url, const QString &title);
    void setup_password_bar();
    void setup_page_requests();
    void setup_page_leaving();
    void setup_import_offer(QBoxLayout *layout);
    void close_tab_of(QWebEngineView *view);
    // Closes the tab of `page` when it never showed a page (its link only
    // downloaded), unless it is the window's last.
    void close_empty_tab_of(QWebEnginePage *page);
    void adopt_view(AdvancedWebView *opened, QWebEnginePage::WebWindowType type);
    void serve_page(AdvancedWebView *view);
    // The CPU and memory figures are read only while someone can see them.
    void sample_while_seen();
    void attach_logins(AdvancedWebView *view);
    void report_history_problem(const QString &text);
    void history_saved_again();
    QString history_state_text();

    bool history_problem_reported = false;
    bool shown_before = false;
    // A close asks questions in a nested event loop; closes meanwhile wait.
    bool asking_before_close = false;
    QHash<const QWidget *, TabState> unloaded_tabs;  // restored, not shown yet
    bool restoring_tabs = false;
    std::vector<std::pair<int, TabState>> closed_tabs;
    int find_requests = 0;
    QString last_find_text;
};
