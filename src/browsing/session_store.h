#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

// What the user had open, as data: windows and their tabs, never widgets.
struct TabState
{
    QUrl url;
    QString title;
    QByteArray history;  // the engine's back/forward list, as it streams it
};

struct WindowState
{
    QByteArray geometry;
    QByteArray state;  // toolbar placement, as the main window saves it
    std::vector<TabState> tabs;
    int current = 0;
};

// The session file: every ordinary window with its tabs, written whole
// through a temporary file so that a crash leaves the previous version.
class SessionStore
{
public:
    explicit SessionStore(QString path);

    // The saved windows (none when there is no file yet), or nothing with
    // the reason when the file cannot be read: truncated, not a session,
    // written by a newer version.
    std::optional<std::vector<WindowState>> read(QString *problem) const;
    bool write(const std::vector<WindowState> &windows, QString *problem) const;
    // Moves an unreadable file aside, to "<file>.bad", for inspection.
    bool set_aside(QString *problem) const;

    const QString path;
};

// The session file of this user: "session.dat" in the app data folder.
QString session_file_path();
