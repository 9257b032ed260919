#include "protection/enhanced_url_interceptor.h"

#include "protection/https_upgrades.h"
#include "protection/protection_switches.h"
#include "protection/request_kind.h"
#include "protection/security_manager.h"
#include "protection/shared_filter.h"

#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

EnhancedURLInterceptor::EnhancedURLInterceptor(QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
{
}

bool is_request_blocked(const SecurityManager *manager, const CompiledFilter *filter, const QUrl &url,
                        QWebEngineUrlRequestInfo::ResourceType type, const QUrl &first_party, const QUrl &initiator)
{
    const ProtectionSwitches &switches = protection_switches();
    if (manager && manager->should_block_request(url, switches.safe_browsing, switches.adblock))
        return true;
    if (!switches.adblock || !filter)
        return false;
    // The page the request is made for decides third-party and site options;
    // a worker's requests may know only the origin that started them.
    const QUrl &page = first_party.isEmpty() ? initiator : first_party;
    return filter->should_block(make_filter_request(url, filter_type_of(type, url), page));
}

void EnhancedURLInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const SharedFilter &shared = SharedFilter::instance();
    if (is_request_blocked(shared.plain_lists().get(), shared.current().get(), info.requestUrl(), info.resourceType(),
                           info.firstPartyUrl(), info.initiator())) {
        info.block(true);
        return;
    }
    const ProtectionSwitches &switches = protection_switches();
    if (switches.do_not_track)
        info.setHttpHeader("DNT", "1");
    // The engine redirects only requests without a body.
    if (switches.https_only && info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame
        && info.requestMethod() == "GET") {
        const bool is_redirect = info.navigationType() == QWebEngineUrlRequestInfo::NavigationTypeRedirect;
        if (const auto secure = https_upgrades().upgrade(info.requestUrl(), is_redirect))
            info.redirect(*secure);
    }
}

void install_cookie_policy(QWebEngineProfile *profile)
{
    // Runs on the engine's network thread: it reads only the atomic policy.
    profile->cookieStore()->setCookieFilter([](const QWebEngineCookieStore::FilterRequest &request) {
        switch (protection_switches().cookie_policy.load()) {
        case ProtectionSwitches::CookiePolicy::BlockAll:
            return false;
        case ProtectionSwitches::CookiePolicy::BlockThirdParty:
            return !request.thirdParty;
        case ProtectionSwitches::CookiePolicy::AllowAll:
            break;
        }
        return true;
    });
}

void install_request_interceptor(QWebEngineProfile *profile)
{
    // The lists it asks are the process's, so one serves all of a profile's tabs.
    if (!profile->findChild<EnhancedURLInterceptor *>(QString(), Qt::FindDirectChildrenOnly))
        profile->setUrlRequestInterceptor(new EnhancedURLInterceptor(profile));
}
