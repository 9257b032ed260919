/*
 * Keeps a block of submenus at the end of the History menu, one for each machine with open tabs.
 * The block is thrown away and built anew at the start and whenever the sync service reports a
 * change.
 */
#include "sync/remote_tabs_menu.h"

#include "sync/sync_service.h"

#include <QMenu>

RemoteTabsMenu::RemoteTabsMenu(QMenu *history_menu, Open open)
    : QObject(history_menu)
    , history_menu(history_menu)
    , open(std::move(open))
{
    connect(&SyncService::instance(), &SyncService::remoteTabsChanged, this, &RemoteTabsMenu::rebuild);
    rebuild();
}

void RemoteTabsMenu::rebuild()
{
    for (QAction *machine : machines) {
        history_menu->removeAction(machine);
        // The action belongs to its submenu and goes with it. Deleting later lets a submenu that
        // is still handling an event finish first.
        machine->menu()->deleteLater();
    }
    machines.clear();
    delete separator;
    separator = nullptr;
    // Until another machine's tabs are known the menu keeps its own entries alone.
    if (SyncService::instance().remote_tabs().empty())
        return;
    separator = history_menu->addSeparator();
    for (const RemoteTabs &remote : SyncService::instance().remote_tabs()) {
        if (remote.tabs.empty())
            continue;
        auto *submenu = new QMenu(tr("Tabs from %1").arg(remote.machine_name), history_menu);
        for (const auto &[url, title] : remote.tabs) {
            QAction *entry = submenu->addAction(title.isEmpty() ? url : title);
            entry->setToolTip(url);
            // The address is copied into the handler, so the entry works even after the service's
            // list has changed.
            connect(entry, &QAction::triggered, this, [this, url = QUrl(url)] { open(url); });
        }
        machines.push_back(history_menu->addMenu(submenu));
    }
}
