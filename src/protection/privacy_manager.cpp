#include "protection/privacy_manager.h"

#include <QWebEngineProfile>

QWebEngineProfile *PrivacyManager::set_private_mode(bool enabled)
{
    if (!enabled)
        return QWebEngineProfile::defaultProfile();
    // No storage name: the engine keeps nothing of this profile on disk and
    // shares nothing with any other profile.
    return new QWebEngineProfile();
}
