/*
 * Decides for each request of a profile whether it is blocked, sent to another address or let
 * through, and which cookies are accepted. interceptRequest works out the page and its site's
 * switch, then asks is_request_blocked; a request that passes may lose parameters in clean_address
 * or be tried over HTTPS. A block or a cleaned address ends the work, so the later steps see only
 * requests that neither touched. Lists and switches are read anew for every request, so a change
 * needs no new installation.
 */
#include "protection/enhanced_url_interceptor.h"

#include "protection/ad_block_sites.h"
#include "protection/block_counts.h"
#include "protection/https_upgrades.h"
#include "protection/protection_switches.h"
#include "protection/request_kind.h"
#include "protection/security_manager.h"
#include "protection/shared_filter.h"
#include "protection/tracking_params.h"

#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

EnhancedURLInterceptor::EnhancedURLInterceptor(QObject *parent, bool private_window)
    : QWebEngineUrlRequestInterceptor(parent)
    , private_window(private_window)
{
}

namespace {

// The page a request is made for: it decides third-party and site options;
// a worker's requests may know only the origin that started them.
QUrl page_of(const QUrl &first_party, const QUrl &initiator)
{
    return first_party.isEmpty() ? initiator : first_party;
}

}  // namespace

bool is_request_blocked(const SecurityManager *manager, const CompiledFilter *filter, const QUrl &url,
                        QWebEngineUrlRequestInfo::ResourceType type, const QUrl &first_party, const QUrl &initiator,
                        bool lists)
{
    const ProtectionSwitches &switches = protection_switches();
    const bool adblock = switches.adblock && lists;
    if (manager && manager->should_block_request(url, switches.safe_browsing, adblock))
        return true;
    // Either source may be null: without a manager the filter alone decides, and without a filter
    // a request that the plain lists let through passes.
    if (!adblock || !filter)
        return false;
    return filter->should_block(make_filter_request(url, filter_type_of(type, url), page_of(first_party, initiator)));
}

// True means the request has been redirected and the caller must stop there. The cheap tests come
// first, so an address without a query never reaches the rule lookup.
bool EnhancedURLInterceptor::clean_address(QWebEngineUrlRequestInfo &info, const CompiledFilter &filter,
                                           const QUrl &page)
{
    // The engine redirects only requests without a body.
    if (!filter.has_param_rules() || info.requestMethod() != "GET" || !info.requestUrl().hasQuery())
        return false;
    const QUrl &url = info.requestUrl();
    const auto cleaned =
        without_params(url, filter.params_to_remove(make_filter_request(url, filter_type_of(info.resourceType(), url), page)));
    // Without a cleaned address nothing is redirected, and the caller goes on to the header and
    // HTTPS steps.
    if (cleaned)
        info.redirect(*cleaned);
    return cleaned.has_value();
}

void EnhancedURLInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const SharedFilter &shared = SharedFilter::instance();
    const bool main_frame = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
    // A main frame is its own page: its initiator may be the page being left, whose site switch
    // must not decide for the new one.
    const QUrl page = main_frame ? info.requestUrl() : page_of(info.firstPartyUrl(), info.initiator());
    if (main_frame)
        BlockCounts::instance().page_loading(page);
    const bool lists = AdBlockSites::instance().blocks_on(page.host(), private_window);
    // Held in a local for the whole call, because the raw pointer and the reference passed on
    // below do not keep the filter alive.
    const auto filter = shared.current();
    if (is_request_blocked(shared.plain_lists().get(), filter.get(), info.requestUrl(), info.resourceType(),
                           info.firstPartyUrl(), info.initiator(), lists)) {
        BlockCounts::instance().blocked_for(page);
        info.block(true);
        return;
    }
    if (lists && filter && protection_switches().adblock && clean_address(info, *filter, page))
        return;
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
        // Loaded for each cookie, so a changed policy applies from the next one on. True accepts
        // the cookie, false refuses it.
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

// The profile is passed as parent, which makes the interceptor a direct child that the next call
// finds; another parent would defeat that test. Whether the window is private is settled here,
// once for the profile.
void install_request_interceptor(QWebEngineProfile *profile)
{
    // The lists it asks are the process's, so one serves all of a profile's tabs.
    if (!profile->findChild<EnhancedURLInterceptor *>(QString(), Qt::FindDirectChildrenOnly))
        profile->setUrlRequestInterceptor(new EnhancedURLInterceptor(profile, profile->isOffTheRecord()));
}
