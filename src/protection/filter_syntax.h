#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The ad-block list syntax as this browser acts on it. A line becomes a
// network rule or an element-hiding rule, is a comment or header, disables
// another line ("$badfilter"), or is skipped because the browser cannot act
// on it (procedural element hiding, scriptlets, redirects, options it does
// not know). Skipped lines are counted, never turned into a rule that blocks
// something else.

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
    // Only in exceptions for a page: its element hiding, all of it or the
    // rules that name no site. Never implied by a rule that names no type.
    elemhide = 1u << 13,
    generichide = 1u << 14,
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
    // A regular expression (`pattern` is its source) rather than a pattern.
    bool regex = false;
    // "$removeparam": the rule names query parameters to take off an address
    // rather than a request to block. Empty: every parameter; "~name": all
    // but that one.
    bool removes_param = false;
    std::string param;
    // Lower-case ASCII host names (Unicode names in their "xn--" form), or
    // entities: "name.*" stands for that name under any public suffix.
    std::vector<std::string> include_domains;
    std::vector<std::string> exclude_domains;
};

// "example.com##.ad": the elements that a CSS selector picks are hidden on
// the sites named (or every site); "#@#" excepts a selector on sites.
struct HidingRule
{
    std::string selector;
    bool exception = false;
    std::vector<std::string> include_domains;  // as in FilterRule
    std::vector<std::string> exclude_domains;
};

struct ParsedFilterLine
{
    enum class Kind { nothing, rule, hiding, disabling, skipped };
    Kind kind = Kind::nothing;
    FilterRule rule;
    HidingRule hiding;
    // For `disabling`: the line this one turns off, as `badfilter_key` gives it.
    std::string disables;
};

// Comments, headers and blank lines give `nothing`.
ParsedFilterLine parse_filter_line(std::string_view line);

// The form in which a "$badfilter" line and the rule it turns off are the
// same text: the line without that option, its options in a fixed order.
std::string badfilter_key(std::string_view line);

// Whether the lines under a list's "!#if" header are meant for this browser:
// a Chromium-based program that is neither the content blocker the lists also
// serve nor a Safari one.
bool filter_condition_holds(std::string_view expression);

// A host written in Unicode or in its "xn--" form, lower case, in "xn--" form
// and without a trailing dot; empty when it is not a valid host name.
std::string ascii_host(std::string_view host);
