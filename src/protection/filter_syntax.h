#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Network rules of the ad-block list syntax as this browser acts on them.
// A line either becomes a rule, is a comment or header, or is skipped because
// the browser cannot act on it (element hiding, scriptlets, redirects, regular
// expressions, options it does not know). Skipped lines are counted, never
// turned into a rule that blocks something else.

// The kinds of request a rule can name; a rule holds a mask of them.
namespace filter_type {
enum : std::uint32_t {
    script = 1u << 0,
    image = 1u << 1,
    stylesheet = 1u << 2,
    xmlhttprequest = 1u << 3,
    subdocument = 1u << 4,
    media = 1u << 5,
    font = 1u << 6,
    object = 1u << 7,
    ping = 1u << 8,
    websocket = 1u << 9,
    other = 1u << 10,
    document = 1u << 11,
    popup = 1u << 12,
};
constexpr std::uint32_t all = (1u << 13) - 1;
// What a rule without a type option applies to: pages themselves and popups
// only when a rule names them.
constexpr std::uint32_t when_unnamed = all & ~(document | popup);
}  // namespace filter_type

enum class FilterParty : std::uint8_t { any, third_only, first_only };

struct FilterRule
{
    // Without its anchors; lower case unless `match_case`. `*` and `^` keep
    // their meaning, runs of `*` are one.
    std::string pattern;
    bool exception = false;
    bool important = false;
    bool match_case = false;
    bool host_anchor = false;   // "||": starts at the host or at one of its labels
    bool start_anchor = false;  // "|" at the start
    bool end_anchor = false;    // "|" at the end
    FilterParty party = FilterParty::any;
    std::uint32_t types = filter_type::when_unnamed;
    // Lower-case ASCII host names (Unicode names in their "xn--" form).
    std::vector<std::string> include_domains;
    std::vector<std::string> exclude_domains;
};

struct ParsedFilterLine
{
    enum class Kind { nothing, rule, skipped };
    Kind kind = Kind::nothing;
    FilterRule rule;
};

// Comments, headers and blank lines give `nothing`.
ParsedFilterLine parse_filter_line(std::string_view line);

// A host written in Unicode or in its "xn--" form, lower case, in "xn--" form
// and without a trailing dot; empty when it is not a valid host name.
std::string ascii_host(std::string_view host);
