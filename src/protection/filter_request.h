#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QUrl>

// One request as the filter lists judge it: its address in ASCII form (host
// in "xn--" form, without a trailing dot), its kind, and the site it is made
// for, which decides the third-party and domain options.
struct FilterRequest
{
    // The address as encoded, then the same in lower case (rules match
    // case-insensitively unless they say otherwise), in one buffer.
    std::string text;
    std::string_view url() const { return std::string_view(text).substr(0, text.size() / 2); }
    std::string_view url_lower() const { return std::string_view(text).substr(text.size() / 2); }
    std::size_t host_begin = 0;
    std::size_t host_end = 0;
    std::uint32_t type = 0;    // one of filter_type
    std::string context_host;  // the page's host; empty when unknown
    QUrl context;              // the page's address, when known

    std::string_view host() const { return url_lower().substr(host_begin, host_end - host_begin); }
    // Decided by registrable domain; a request without a known page is not
    // third-party. Worked out when first asked.
    bool third_party() const;
    // The public suffix of the page's host ("co.uk"), for sites written
    // "name.*"; empty when it has none. Worked out when first asked.
    std::string_view context_suffix() const;

private:
    mutable std::optional<bool> third_party_;
    mutable std::optional<std::string_view> context_suffix_;
};

// `context` is the page the request is made for (the frame's page or the
// top-level page); a page's own load is its own context.
FilterRequest make_filter_request(const QUrl &url, std::uint32_t type, const QUrl &context);
// For tests and benchmarks that speak in strings.
FilterRequest make_filter_request(const std::string &url, std::uint32_t type, const std::string &context);
