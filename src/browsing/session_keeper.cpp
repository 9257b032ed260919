/*
 * Gathers a snapshot from every tracked window and writes them together as one session, with a
 * single-shot timer turning a burst of changes into one write. While others remain, a closing
 * window moves from the tracked list to a bounded list for reopening. Closing the last one writes
 * at once and then freezes writing until a window is added again.
 */
#include "browsing/session_keeper.h"

#include "app/app_log.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Counted from the first change not yet written, however often more come.
constexpr int save_delay_ms = 1500;
constexpr std::size_t closed_windows_kept = 10;

}  // namespace

SessionKeeper::SessionKeeper(QObject *parent)
    : QObject(parent)
    , store(session_file_path())
{
    pending_save.setSingleShot(true);
    pending_save.setInterval(save_delay_ms);
    connect(&pending_save, &QTimer::timeout, this, &SessionKeeper::save_now);
}

SessionKeeper &SessionKeeper::instance()
{
    static SessionKeeper *keeper = new SessionKeeper(QCoreApplication::instance());
    return *keeper;
}

void SessionKeeper::add(QObject *window, Snapshot snapshot)
{
    frozen = false;
    windows.push_back({window, std::move(snapshot)});
    // Compares the pointer only: by the time destroyed is emitted the window's own part is gone,
    // so its snapshot must not be called.
    connect(window, &QObject::destroyed, this, [this, window] {
        windows.erase(std::remove_if(windows.begin(), windows.end(),
                                     [window](const Tracked &t) { return t.window == window; }),
                      windows.end());
    });
    changed();
}

void SessionKeeper::window_closing(QObject *window)
{
    const auto closing = std::find_if(windows.begin(), windows.end(),
                                      [window](const Tracked &t) { return t.window == window; });
    // A window never added, or one already taken out by an earlier call, changes nothing.
    if (closing == windows.end())
        return;
    if (windows.size() == 1) {
        save_now();
        // Set after the write, because save_now does nothing once frozen.
        frozen = true;
        pending_save.stop();
        return;
    }
    // Taken before the erase below, which destroys the callback.
    closed_windows.push_back(closing->snapshot());
    if (closed_windows.size() > closed_windows_kept)
        closed_windows.erase(closed_windows.begin());
    windows.erase(closing);
    changed();
}

// A running timer is not restarted: changes at 0, 700 and 1400 ms give one write at about 1500 ms,
// with the state of that moment.
void SessionKeeper::changed()
{
    // A tab that changes its title every second must not hold the write off.
    if (!frozen && !pending_save.isActive())
        pending_save.start();
}

bool SessionKeeper::save_now()
{
    if (frozen)
        return true;
    std::vector<WindowState> states;
    for (const Tracked &tracked : windows)
        states.push_back(tracked.snapshot());
    QString problem;
    if (store.write(states, &problem))
        return true;
    qCWarning(lcApp) << "cannot save the session to" << store.path << ":" << problem;
    emit saveFailed(problem);
    return false;
}

std::optional<WindowState> SessionKeeper::take_closed_window()
{
    if (closed_windows.empty())
        return std::nullopt;
    WindowState last = std::move(closed_windows.back());
    closed_windows.pop_back();
    return last;
}
