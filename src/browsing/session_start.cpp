#include "browsing/session_start.h"

#include "app/app_log.h"
#include "app/tarnel_browser.h"
#include "browsing/session_store.h"
#include "settings/settings_stores.h"

#include <QStatusBar>

std::vector<TarnelBrowser *> start_windows()
{
    if (!stores::open(stores::settings)->value(keys::restore_session, true).toBool())
        return {new TarnelBrowser()};

    const SessionStore store(session_file_path());
    QString problem;
    const std::optional<std::vector<WindowState>> saved = store.read(&problem);
    if (!saved) {
        qCWarning(lcApp) << "cannot restore the session from" << store.path << ":" << problem;
        QString aside_problem;
        if (!store.set_aside(&aside_problem))
            qCWarning(lcApp) << aside_problem;
        auto *window = new TarnelBrowser();
        // The kept file's name comes before the reason, which may be long:
        // a narrow status bar cuts the end of its message.
        window->status_bar->showMessage(
            QObject::tr("The last session could not be restored; it was kept as %1.bad (%2).")
                .arg(store.path, problem));
        return {window};
    }
    std::vector<TarnelBrowser *> windows;
    for (const WindowState &state : *saved)
        windows.push_back(new TarnelBrowser(false, &state));
    if (windows.empty())
        windows.push_back(new TarnelBrowser());
    return windows;
}
