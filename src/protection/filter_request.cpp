#include "protection/filter_request.h"

#include "protection/filter_syntax.h"
#include "protection/public_suffixes.h"

#include <QUrl>

#include <algorithm>
#include <cctype>

namespace {

std::string encoded_host(const QUrl &url)
{
    const QString host = url.host(QUrl::FullyEncoded);
    return ascii_host(host.toStdString());
}

}  // namespace

bool FilterRequest::third_party() const
{
    if (!third_party_) {
        const std::string_view own = host();
        third_party_ = !context_host.empty() && context_host != own
            && registrable_domain(own) != registrable_domain(context_host);
    }
    return *third_party_;
}

FilterRequest make_filter_request(const QUrl &url, std::uint32_t type, const QUrl &context)
{
    FilterRequest request;
    QUrl plain = url;
    const std::string host = encoded_host(url);
    // A trailing dot names the same host; rules are written without it.
    if (url.host().endsWith(QLatin1Char('.')))
        plain.setHost(QString::fromStdString(host));
    request.url = plain.toEncoded(QUrl::RemoveFragment).toStdString();
    request.url_lower = request.url;
    for (char &c : request.url_lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const auto scheme_end = request.url_lower.find("://");
    if (scheme_end != std::string::npos && !host.empty()) {
        const std::size_t authority = scheme_end + 3;
        const std::size_t authority_end = std::min(request.url_lower.find_first_of("/?#", authority), request.url_lower.size());
        const std::size_t at = request.url_lower.rfind('@', authority_end);
        request.host_begin = at != std::string::npos && at >= authority ? at + 1 : authority;
        if (request.host_begin < request.url_lower.size() && request.url_lower[request.host_begin] == '[')
            ++request.host_begin;
        request.host_end = std::min(request.host_begin + host.size(), request.url_lower.size());
    }
    request.type = type;
    request.context = context;
    if (!context.isEmpty())
        request.context_host = encoded_host(context);
    else if (type == filter_type::document)
        request.context_host = host;
    return request;
}

FilterRequest make_filter_request(const std::string &url, std::uint32_t type, const std::string &context)
{
    return make_filter_request(QUrl(QString::fromStdString(url)), type, QUrl(QString::fromStdString(context)));
}
