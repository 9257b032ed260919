#include "protection/privacy_manager.h"

#include "browsing/browser_profile.h"
#include "stores/enhanced_history_manager.h"
#include "stores/history_recorder.h"

#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

QWebEngineProfile *PrivacyManager::set_private_mode(bool enabled)
{
    if (!enabled)
        return browser_profile();
    // No storage name: the engine keeps nothing of this profile on disk and
    // shares nothing with any other profile.
    return new QWebEngineProfile();
}

bool PrivacyManager::clear_browsing_data(bool clear_history, bool clear_cookies, bool clear_cache,
                                         QString *problem)
{
    bool history_cleared = true;
    if (clear_history) {
        // Visits still on their way to the file must not land after the clearing.
        HistoryRecorder::instance().flush();
        EnhancedHistoryManager history;
        history_cleared = history.clear_history();
        if (!history_cleared && problem)
            *problem = history.last_error();
    }
    QWebEngineProfile *profile = browser_profile();
    if (clear_cookies)
        profile->cookieStore()->deleteAllCookies();
    if (clear_cache)
        profile->clearHttpCache();
    return history_cleared;
}
