// The main window's "VPN" action.
#include "app/tarnel_browser.h"

#include "app/theme_icon.h"
#include "protection/vpn_manager.h"

#include <QAction>
#include <QIcon>
#include <QStatusBar>

// Runs after the action has changed its check state: the new state is what
// the user asked for. Putting the state back does not trigger it again.
void TarnelBrowser::toggle_vpn()
{
    if (vpn_btn->isChecked()) {
        if (vpn_manager->connect()) {
            vpn_btn->setIcon(theme_icon(QStringLiteral("network-vpn-activated")));
            status_bar->showMessage(QStringLiteral("VPN connected"), 3000);
        } else {
            vpn_btn->setChecked(false);
            status_bar->showMessage(QStringLiteral("VPN connection failed"), 3000);
        }
        return;
    }
    if (vpn_manager->disconnect()) {
        vpn_btn->setIcon(theme_icon(QStringLiteral("network-vpn")));
        status_bar->showMessage(QStringLiteral("VPN disconnected"), 3000);
    } else {
        vpn_btn->setChecked(true);
    }
}
