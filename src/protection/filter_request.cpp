#include "protection/filter_request.h"

#include "protection/filter_syntax.h"
#include "protection/public_suffixes.h"

#include <QUrl>

#include <algorithm>

namespace {


// The host's place in an encoded address: after the scheme and any user
// part, up to the port, path, query or fragment; an IPv6 host without its
// brackets.
std::pair<std::size_t, std::size_t> host_span(std::string_view url)
{
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos)
        return {0, 0};
    const std::size_t authority = scheme_end + 3;
    const std::size_t authority_end = std::min(url.find_first_of("/?#", authority), url.size());
    const std::size_t at = url.rfind('@', authority_end);
    std::size_t begin = at != std::string_view::npos && at >= authority ? at + 1 : authority;
    if (begin < authority_end && url[begin] == '[') {
        ++begin;
        return {begin, std::min(url.find(']', begin), authority_end)};
    }
    return {begin, std::min(url.find(':', begin), authority_end)};
}

// The pages a request is made for repeat from request to request.
const std::string &context_host_of(const QUrl &context)
{
    thread_local QUrl last;
    thread_local std::string last_host;
    if (context != last) {
        last = context;
        last_host = ascii_host(context.host(QUrl::FullyEncoded).toStdString());
    }
    return last_host;
}

}  // namespace

bool FilterRequest::third_party() const
{
    if (!third_party_) {
        const std::string_view own = host();
        // The page's own domain repeats from request to request.
        thread_local std::string page;
        thread_local std::string page_domain;
        if (page != context_host) {
            page = context_host;
            page_domain = std::string(registrable_domain(page));
        }
        third_party_ = !context_host.empty() && context_host != own && registrable_domain(own) != page_domain;
    }
    return *third_party_;
}

std::string_view FilterRequest::context_suffix() const
{
    if (!context_suffix_) {
        const std::string_view domain = registrable_domain(context_host);
        const auto dot = domain.find('.');
        context_suffix_ = dot == std::string_view::npos ? std::string_view() : domain.substr(dot + 1);
    }
    return *context_suffix_;
}

FilterRequest make_filter_request(const QUrl &url, std::uint32_t type, const QUrl &context)
{
    FilterRequest request;
    // The encoded form is ASCII, with the host in its "xn--" form already.
    // The engine sends "|" as it is, but the address class always encodes
    // it, and the lists' rules write it plainly: it is matched as "|".
    QString encoded = url.toString(QUrl::FullyEncoded | QUrl::RemoveFragment);
    if (encoded.contains(QLatin1Char('%')))
        encoded.replace(QLatin1String("%7C"), QLatin1String("|"));
    std::string &text = request.text;
    text.resize(std::size_t(encoded.size()) * 2);
    const std::size_t size = std::size_t(encoded.size());
    for (std::size_t i = 0; i < size; ++i)
        text[i] = char(encoded.at(int(i)).unicode());
    std::tie(request.host_begin, request.host_end) = host_span(std::string_view(text).substr(0, size));
    // A trailing dot names the same host; rules are written without it.
    const bool trailing_dot = request.host_end > request.host_begin && text[request.host_end - 1] == '.';
    if (trailing_dot)
        text.erase(request.host_end - 1, 1);
    const std::size_t length = size - trailing_dot;
    text.resize(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        text[length + i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    request.host_end -= trailing_dot;
    request.type = type;
    request.context = context;
    if (!context.isEmpty())
        request.context_host = context_host_of(context);
    else if (type == filter_type::document)
        request.context_host = std::string(request.host());
    return request;
}

FilterRequest make_filter_request(const std::string &url, std::uint32_t type, const std::string &context)
{
    return make_filter_request(QUrl(QString::fromStdString(url)), type, QUrl(QString::fromStdString(context)));
}
