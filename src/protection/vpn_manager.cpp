/*
 * Flips Qt's process-wide proxy source and records the state in is_active; both calls always
 * return true.
 */
#include "protection/vpn_manager.h"

#include <QNetworkProxyFactory>

bool VPNManager::connect()
{
    is_active = true;
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    return true;
}

bool VPNManager::disconnect()
{
    is_active = false;
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    return true;
}
