/*
 * Turns the saved session into windows at start. The file is read, cut to the limits in place, and
 * each remaining state builds one window; a session switched off, missing or unreadable leads to a
 * single default window instead. Problems do not stop the start: they go to the log, and the first
 * window's status bar tells the user about an unreadable or shortened session.
 */
#include "browsing/session_start.h"

#include "app/app_log.h"
#include "app/tarnel_browser.h"
#include "browsing/session_store.h"
#include "settings/settings_stores.h"

#include <QFile>
#include <QFileInfo>
#include <QStatusBar>

// With limits of 10 windows and 100 tabs, windows of 60 and 70 tabs keep 60 and 40: held is 130,
// kept is 100, and a current tab of 65 in the second window becomes 39.
SessionCut cut_session(std::vector<WindowState> &windows, std::size_t most_windows, std::size_t most_tabs)
{
    SessionCut cut;
    for (const WindowState &window : windows)
        cut.held += window.tabs.size();
    std::size_t windows_kept = 0;
    for (WindowState &window : windows) {
        // Stopping once the tabs are used up also means that no window is shortened to zero tabs
        // below.
        if (windows_kept == most_windows || cut.kept == most_tabs)
            break;
        if (window.tabs.size() > most_tabs - cut.kept)
            window.tabs.resize(most_tabs - cut.kept);
        cut.kept += window.tabs.size();
        window.current = qBound(0, window.current, int(window.tabs.size()) - 1);
        ++windows_kept;
    }
    // The second test catches windows left out that held no tabs, which the tab counts alone would
    // miss.
    cut.cut = cut.kept < cut.held || windows_kept < windows.size();
    windows.resize(windows_kept);
    return cut;
}

namespace {

// The whole session beside the file, which the part restored soon replaces.
QString keep_whole_session(const SessionStore &store)
{
    const QString whole = store.path + QStringLiteral(".full");
    // QFile::copy does not overwrite, so a copy from an earlier start has to go first.
    QFile::remove(whole);
    if (!QFile::copy(store.path, whole)) {
        qCWarning(lcApp) << "cannot keep the whole session as" << whole;
        return QObject::tr("the rest could not be kept");
    }
    qCInfo(lcApp) << "the whole session was kept as" << whole;
    return QObject::tr("the whole session was kept as %1").arg(QFileInfo(whole).fileName());
}

}  // namespace

std::vector<TarnelBrowser *> start_windows()
{
    if (!stores::open(stores::settings)->value(keys::restore_session, true).toBool())
        return {new TarnelBrowser()};

    const SessionStore store(session_file_path());
    QString problem;
    std::optional<std::vector<WindowState>> saved = store.read(&problem);
    if (!saved) {
        qCWarning(lcApp) << "cannot restore the session from" << store.path << ":" << problem;
        QString aside_problem;
        // The session is later written to this same path, which would replace the unreadable file
        // if it stayed there.
        if (!store.set_aside(&aside_problem))
            qCWarning(lcApp) << aside_problem;
        auto *window = new TarnelBrowser();
        // The kept file's name comes before the reason, which may be long,
        // and without its folder: the status bar cuts the end of a message.
        window->status_bar->showMessage(
            QObject::tr("The last session could not be restored; it was kept as %1.bad (%2).")
                .arg(QFileInfo(store.path).fileName(), problem));
        return {window};
    }
    const SessionCut cut = cut_session(*saved);
    std::vector<TarnelBrowser *> windows;
    for (const WindowState &state : *saved)
        windows.push_back(new TarnelBrowser(false, &state));
    // A missing file reads as an empty list, not as a failure, and ends here; the message below
    // also relies on a first window.
    if (windows.empty())
        windows.push_back(new TarnelBrowser());
    if (cut.cut) {
        windows.front()->status_bar->showMessage(QObject::tr("Only %1 of the last session's %2 tabs were opened; %3.")
                                                      .arg(cut.kept)
                                                      .arg(cut.held)
                                                      .arg(keep_whole_session(store)));
    }
    return windows;
}
