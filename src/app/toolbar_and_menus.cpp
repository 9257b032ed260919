// The main window's navigation toolbar and menu bar.
#include "app/tarnel_browser.h"

#include "app/click_watch.h"
#include "app/theme_icon.h"
#include "browsing/address_suggestions.h"
#include "browsing/stop_button.h"
#include "compat/paint_apart.h"
#include "downloads/download_manager.h"
#include "protection/blocking_shield.h"
#include "settings/preference_reads.h"
#include "stores/suggestion_index.h"
#include "sync/remote_tabs_menu.h"

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QToolBar>
#include <QWebEngineView>

#include <functional>
#include <string_view>
#include <vector>

namespace {

// One line of a menu. A null label marks a separator and is tested first, so the other two members
// then go unread.
struct MenuEntry
{
    const char *label;  // nullptr: a separator
    const char *shortcut;
    // Takes the window as its argument, so the table can hold plain member functions beside
    // lambdas and needs no window when it is built.
    std::function<void(TarnelBrowser &)> handler;
};

struct Menu
{
    // Read as Latin-1, unlike the labels. "History" is also compared by text in setup_menu, so
    // renaming that menu there alone would lose its remote tabs entry.
    const char *title;
    std::vector<MenuEntry> entries;
};

const MenuEntry separator{nullptr, nullptr, {}};

// The order here is the order on screen. A doubled ampersand shows as one, since a single one
// would mark the next character as the menu's access key.
std::vector<Menu> menu_bar_entries()
{
    using B = TarnelBrowser;
    return {
        {"File",
         {{"New Tab", "Ctrl+T", &B::open_tab_for_typing},
          {"New Window", "Ctrl+N", &B::new_window},
          {"New Private Window", "Ctrl+Shift+P", &B::new_private_window},
          separator,
          {"Open File", "Ctrl+O", &B::open_file},
          {"Save Page", "Ctrl+S", &B::save_page},
          separator,
          {"Print", "Ctrl+P", &B::print_page},
          separator,
          {"Exit", "Ctrl+Q", [](B &b) { b.close(); }},
          separator,
          {"Reopen Closed Tab", "Ctrl+Shift+T", &B::reopen_closed_tab},
          {"Reopen Closed Window", "Ctrl+Shift+N", &B::reopen_closed_window},
          separator,
          {"Import from Another Browser…", nullptr, &B::import_from_another_browser}}},
        {"Edit",
         {{"Cut", "Ctrl+X", &B::cut},
          {"Copy", "Ctrl+C", &B::copy},
          {"Paste", "Ctrl+V", &B::paste},
          separator,
          {"Find", "Ctrl+F", &B::find_text}}},
        {"View",
         {{"Zoom In", "Ctrl++", &B::zoom_in},
          {"Zoom Out", "Ctrl+-", &B::zoom_out},
          {"Reset Zoom", "Ctrl+0", &B::reset_zoom},
          separator,
          {"Full Screen", "F11", &B::toggle_fullscreen}}},
        {"History",
         {{"Show History", nullptr, &B::show_history},
          {"Clear History", nullptr, &B::clear_history}}},
        {"Bookmarks",
         {{"Add Bookmark", "Ctrl+D", &B::add_bookmark},
          {"Show Bookmarks", nullptr, &B::show_bookmarks}}},
        {"Tools",
         {{"Downloads", "Ctrl+J", &B::show_downloads},
          {"Extensions", nullptr, &B::show_extensions},
          {"Developer Tools", "F12", &B::show_developer_tools},
          separator,
          {"Tab Memory…", nullptr, &B::show_tab_memory}}},
        {"Settings",
         {{"Preferences", "Ctrl+,", &B::show_settings},
          {"Privacy && Security", nullptr, &B::show_privacy_settings},
          {"Saved Passwords…", nullptr, &B::show_saved_passwords}}},
        {"Help", {{"About", nullptr, &B::show_about}}},
    };
}

}  // namespace

// Needs tab_widget and download_manager to be set already, as it passes the first to helpers and
// connects to the signals of the second. Entries appear from left to right in the order they are
// added.
void TarnelBrowser::setup_toolbar()
{
    auto *toolbar = new QToolBar(QStringLiteral("Navigation"), this);
    // Qt's saveState and restoreState recognise a toolbar by its object name, so the name should
    // stay the same from run to run.
    toolbar->setObjectName(QStringLiteral("NavigationToolbar"));
    toolbar->setMovable(false);
    toolbar->setIconSize(QSize(24, 24));
    addToolBar(Qt::TopToolBarArea, toolbar);
    paint_apart(toolbar);

    // Handlers take no arguments: the checked state of an action is dropped.
    const auto add_action = [this, toolbar](const char *icon, const char *label,
                                            void (TarnelBrowser::*handler)()) {
        // The window owns the action and the toolbar only shows it. The member function pointer is
        // copied into the connection, so it outlives this call.
        auto *action = new QAction(theme_icon(QLatin1String(icon)), QLatin1String(label), this);
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        toolbar->addAction(action);
        return action;
    };

    back_btn = add_action("go-previous", "Back", &TarnelBrowser::navigate_back);
    forward_btn = add_action("go-next", "Forward", &TarnelBrowser::navigate_forward);
    reload_btn = add_action("view-refresh", "Reload", &TarnelBrowser::reload_page);
    // Has to follow the line above, because it is given the finished reload action.
    stop_button = new StopButton(reload_btn, toolbar, tab_widget);
    home_btn = add_action("go-home", "Home", &TarnelBrowser::go_home);
    toolbar->addSeparator();

    url_bar = new QLineEdit(toolbar);
    connect(url_bar, &QLineEdit::returnPressed, this, &TarnelBrowser::submit_address);
    // Return and a chosen suggestion both end in submit_address, so they act alike. The engine is
    // read each time a label is made, so typing cats with an engine stored as X gives: Search X
    // for "cats". One arg call fills both markers, so a percent marker in the typed text is left
    // as it stands.
    new AddressSuggestions(
        url_bar, shared_suggestions(),
        [](const QString &text) { return QStringLiteral("Search %1 for \"%2\"").arg(stored_search_engine(), text); },
        [this] { submit_address(); });
    toolbar->addWidget(url_bar);

    security_indicator = new QLabel(toolbar);
    // Only the starting picture; the label is kept in a member so that it can be changed later.
    security_indicator->setPixmap(indicator_pixmap(QStringLiteral("security-low")));
    toolbar->addWidget(security_indicator);
    toolbar->addSeparator();

    download_indicator = new QLabel(toolbar);
    download_indicator->setPixmap(indicator_pixmap(QStringLiteral("folder-downloads")));
    download_indicator->setToolTip(QStringLiteral("No active downloads"));
    // A QLabel has no clicked signal of its own, so the click is attached separately.
    on_click(download_indicator, [this] { show_downloads(); });
    toolbar->addWidget(download_indicator);
    // The slot takes no arguments, so whatever the two signals carry is dropped and the
    // indicator's state has to come from elsewhere.
    connect(download_manager, &DownloadManager::downloadStarted, this, &TarnelBrowser::update_download_indicator);
    connect(download_manager, &DownloadManager::downloadFinished, this, &TarnelBrowser::update_download_indicator);

    reading_btn = add_action("document-page-setup", "Reading Mode", &TarnelBrowser::toggle_reading_mode);
    ai_btn = add_action("system-run", "AI Assistant", &TarnelBrowser::open_ai_assistant);
    vpn_btn = add_action("network-vpn", "VPN", &TarnelBrowser::toggle_vpn);
    // A click now flips the action's checked state before toggle_vpn runs. The handler isn't
    // passed that state, because add_action drops it.
    vpn_btn->setCheckable(true);
    // After the bar's own entries, which keep their order.
    blocking_shield = new BlockingShield(tab_widget, toolbar);
    toolbar->addWidget(blocking_shield);
}

// Return in the address bar, or a suggestion chosen.
void TarnelBrowser::submit_address()
{
    // Typing sets this flag; clearing it before navigating means the text no longer counts as an
    // unfinished edit while the navigation starts.
    url_bar->setModified(false);
    // The current view is looked up only after this call, so the focus goes to the view that is
    // current by then, and nowhere if there is none.
    navigate_to_url();
    // As in every browser, the page takes the keys once it is asked for.
    if (QWebEngineView *view = current_web_view())
        view->setFocus();
}

// Turns the table into menus whose actions belong to the window. private_mode is read once here,
// so it must be set before this runs.
void TarnelBrowser::setup_menu()
{
    for (const Menu &menu : menu_bar_entries()) {
        QMenu *bar_menu = menuBar()->addMenu(QLatin1String(menu.title));
        for (const MenuEntry &entry : menu.entries) {
            // Skipping the rest also keeps the separator's empty handler from being connected;
            // calling an empty std::function would throw.
            if (!entry.label) {
                bar_menu->addSeparator();
                continue;
            }
            // Labels are decoded as UTF-8 because some end in an ellipsis character, which Latin-1
            // would turn into several wrong characters.
            auto *action = new QAction(QString::fromUtf8(entry.label), this);
            if (entry.shortcut)
                action->setShortcut(QKeySequence(QLatin1String(entry.shortcut)));
            // The handler is copied into the connection, since the table is a temporary that is
            // gone once the loop ends.
            connect(action, &QAction::triggered, this, [this, handler = entry.handler] { handler(*this); });
            bar_menu->addAction(action);
        }
        // Private windows never sync, nor show what other machines synced.
        if (menu.title == std::string_view("History") && !private_mode)
            new RemoteTabsMenu(bar_menu, [this](const QUrl &url) { add_new_tab(url); });
    }
}
