#pragma once

#include "browsing/session_store.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

// Keeps the session file in step with the open ordinary windows: a moment
// after each change, so a crash loses little, and at once when the last
// window closes. Windows hand over their state as data; the keeper never
// sees a widget. Private windows never register.
class SessionKeeper : public QObject
{
    Q_OBJECT

public:
    using Snapshot = std::function<WindowState()>;

    // The one keeper of the process, owned by the application.
    static SessionKeeper &instance();

    // Follows a window until it is destroyed.
    void add(QObject *window, Snapshot snapshot);
    // A window closes. While others stay open it leaves the session and can
    // be reopened; the last one stays in the session for the next start.
    void window_closing(QObject *window);
    // Something a window shows changed: the session is written shortly.
    void changed();
    bool save_now();

    // The most recently closed window, for "Reopen Closed Window".
    std::optional<WindowState> take_closed_window();

signals:
    void saveFailed(const QString &problem);

private:
    explicit SessionKeeper(QObject *parent);

    struct Tracked
    {
        QObject *window;
        Snapshot snapshot;
    };

    std::vector<Tracked> windows;
    std::vector<WindowState> closed_windows;
    // After the last window closed, nothing may overwrite what it left.
    bool frozen = false;
    QTimer pending_save;
    const SessionStore store;
};
