/*
 * Turns a parsed start request into windows and tabs. A first start adds to the session's windows
 * and returns them for its caller to show; a later start works with the windows already open and
 * shows a new one itself. Both use the same helpers to build a window and to fill it with
 * addresses.
 */
#include "app/start_request.h"

#include "app/command_line.h"
#include "app/open_windows.h"
#include "app/tarnel_browser.h"
#include "browsing/session_start.h"

#include <QApplication>

namespace {

// A new window's first address takes its first tab; others open beside it.
void open_addresses(TarnelBrowser *window, const QList<QUrl> &addresses, bool first_in_current_tab)
{
    for (int i = 0; i < addresses.size(); ++i) {
        if (i == 0 && first_in_current_tab)
            window->navigate_to_url(addresses.first());
        else
            window->add_new_tab(addresses.at(i));
    }
}

TarnelBrowser *window_for(const StartRequest &request)
{
    auto *window = new TarnelBrowser(request.private_window);
    // With no addresses the window keeps the tab its constructor opened.
    open_addresses(window, request.addresses, true);
    return window;
}

TarnelBrowser *last_active_ordinary_window()
{
    // The active window is null while another program has the focus, and it may be a dialog or a
    // private window. The search below then takes the last ordinary window in the list.
    if (auto *active = qobject_cast<TarnelBrowser *>(QApplication::activeWindow()); active && !active->private_mode)
        return active;
    TarnelBrowser *found = nullptr;
    for (TarnelBrowser *window : open_main_windows()) {
        if (!window->private_mode)
            found = window;
    }
    return found;
}

}  // namespace

std::vector<TarnelBrowser *> open_start(const StartRequest &request)
{
    // The last branch below uses front(), so at least one window has to come back from here.
    std::vector<TarnelBrowser *> windows = start_windows();
    if (request.private_window || request.new_window)
        windows.push_back(window_for(request));
    else
        open_addresses(windows.front(), request.addresses, false);
    return windows;
}

void open_in_running_browser(const StartRequest &request)
{
    TarnelBrowser *target = last_active_ordinary_window();
    if (request.private_window || request.new_window || request.addresses.isEmpty() || !target) {
        // `target` may be null here; show_offset() then steps from the newest open window.
        show_offset(window_for(request), target);
        return;
    }
    open_addresses(target, request.addresses, false);
    target->raise();
    target->activateWindow();
}
