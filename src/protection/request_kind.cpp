/*
 * Turns one engine request into a single filter_type value in two stages: the address's scheme is
 * looked at first, and only when it is not a websocket scheme does the engine's resource type
 * decide. Several engine types fold into one filter type.
 */
#include "protection/request_kind.h"

#include "protection/filter_syntax.h"

std::uint32_t filter_type_of(QWebEngineUrlRequestInfo::ResourceType type, const QUrl &url)
{
    // Must come before the switch: a wss address reported as ResourceTypeXhr would otherwise
    // return xmlhttprequest. QUrl keeps schemes in lower case, so "WSS:" is caught too.
    if (url.scheme() == QLatin1String("ws") || url.scheme() == QLatin1String("wss"))
        return filter_type::websocket;
    using Info = QWebEngineUrlRequestInfo;
    switch (type) {
    case Info::ResourceTypeMainFrame:
    case Info::ResourceTypeNavigationPreloadMainFrame:
        return filter_type::document;
    case Info::ResourceTypeSubFrame:
    case Info::ResourceTypeNavigationPreloadSubFrame:
        return filter_type::subdocument;
    case Info::ResourceTypeStylesheet:
        return filter_type::stylesheet;
    case Info::ResourceTypeScript:
    case Info::ResourceTypeWorker:
    case Info::ResourceTypeSharedWorker:
    case Info::ResourceTypeServiceWorker:
        return filter_type::script;
    case Info::ResourceTypeImage:
    case Info::ResourceTypeFavicon:
        return filter_type::image;
    case Info::ResourceTypeFontResource:
        return filter_type::font;
    case Info::ResourceTypeObject:
    case Info::ResourceTypePluginResource:
        return filter_type::object;
    case Info::ResourceTypeMedia:
        return filter_type::media;
    case Info::ResourceTypeXhr:
        return filter_type::xmlhttprequest;
    case Info::ResourceTypePing:
    case Info::ResourceTypeCspReport:
        return filter_type::ping;
    // Resource types without a case above land here, so the function returns a value for whatever
    // the engine reports.
    default:
        return filter_type::other;
    }
}
