#include "protection/filter_syntax.h"

#include <QString>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace {

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string lower(std::string_view text)
{
    std::string result(text);
    for (char &c : result)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

bool is_ascii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Element hiding, its exceptions, and the scriptlet and style injections of
// the syntax's dialects all put a "#" mark between the sites and the rest.
bool is_cosmetic(std::string_view line)
{
    for (const std::string_view mark : {"##", "#@#", "#?#", "#$#", "#%#", "#@$#", "#@?#", "#@%#"}) {
        if (line.find(mark) != std::string_view::npos)
            return true;
    }
    return false;
}

const std::unordered_map<std::string_view, std::uint32_t> &type_names()
{
    using namespace filter_type;
    static const std::unordered_map<std::string_view, std::uint32_t> names = {
        {"script", script},         {"image", image},
        {"stylesheet", stylesheet}, {"css", stylesheet},
        {"xmlhttprequest", xmlhttprequest}, {"xhr", xmlhttprequest},
        {"subdocument", subdocument}, {"frame", subdocument},
        {"media", media},           {"font", font},
        {"object", object},         {"object-subrequest", object},
        {"ping", ping},             {"beacon", ping},
        {"websocket", websocket},   {"other", other},
        {"document", document},     {"doc", document},
        {"popup", popup},
    };
    return names;
}

bool parse_domains(std::string_view list, FilterRule &rule)
{
    while (!list.empty()) {
        const auto bar = list.find('|');
        std::string_view entry = list.substr(0, bar);
        list = bar == std::string_view::npos ? std::string_view() : list.substr(bar + 1);
        const bool negated = !entry.empty() && entry.front() == '~';
        if (negated)
            entry.remove_prefix(1);
        // Entity names ("example.*") and patterns are not host names.
        if (entry.empty() || entry.find_first_of("*/") != std::string_view::npos)
            return false;
        const std::string host = ascii_host(entry);
        if (host.empty())
            return false;
        (negated ? rule.exclude_domains : rule.include_domains).push_back(host);
    }
    return true;
}

// False when an option is one the browser cannot act on; the rule is then
// skipped as a whole rather than applied more widely than it was written.
bool parse_options(std::string_view options, FilterRule &rule)
{
    std::uint32_t named = 0;
    std::uint32_t negated = 0;
    while (!options.empty()) {
        const auto comma = options.find(',');
        const std::string option = lower(trimmed(options.substr(0, comma)));
        options = comma == std::string_view::npos ? std::string_view() : options.substr(comma + 1);
        const bool inverse = !option.empty() && option.front() == '~';
        const std::string_view name = inverse ? std::string_view(option).substr(1) : std::string_view(option);
        const auto equals = name.find('=');
        const std::string_view key = name.substr(0, equals);
        if (equals != std::string_view::npos) {
            if (inverse || (key != "domain" && key != "from") || !parse_domains(name.substr(equals + 1), rule))
                return false;
            continue;
        }
        if (const auto type = type_names().find(key); type != type_names().end()) {
            (inverse ? negated : named) |= type->second;
        } else if (key == "third-party" || key == "3p") {
            rule.party = inverse ? FilterParty::first_only : FilterParty::third_only;
        } else if (key == "first-party" || key == "1p") {
            rule.party = inverse ? FilterParty::third_only : FilterParty::first_only;
        } else if (key == "match-case" && !inverse) {
            rule.match_case = true;
        } else if (key == "important" && !inverse) {
            rule.important = true;
        } else {
            return false;
        }
    }
    rule.types = (named ? named : filter_type::when_unnamed) & ~negated;
    // A popup opens a window, not a request of a page: nothing here to act on.
    return (rule.types & ~filter_type::popup) != 0;
}

void normalise_pattern(FilterRule &rule, std::string_view pattern)
{
    if (pattern.substr(0, 2) == "||") {
        rule.host_anchor = true;
        pattern.remove_prefix(2);
    } else if (!pattern.empty() && pattern.front() == '|') {
        rule.start_anchor = true;
        pattern.remove_prefix(1);
    }
    if (!pattern.empty() && pattern.back() == '|') {
        rule.end_anchor = true;
        pattern.remove_suffix(1);
    }
    std::string text;
    for (const char c : pattern) {
        if (c != '*' || text.empty() || text.back() != '*')
            text += c;
    }
    // A wildcard at an anchored end undoes the anchor.
    if (!text.empty() && text.front() == '*') {
        rule.host_anchor = rule.start_anchor = false;
        text.erase(0, 1);
    }
    if (!text.empty() && text.back() == '*') {
        rule.end_anchor = false;
        text.pop_back();
    }
    if (rule.host_anchor && !is_ascii(text)) {
        const auto host_end = text.find_first_of("/^*:?|");
        const std::string host = ascii_host(std::string_view(text).substr(0, host_end));
        if (!host.empty())
            text = host + (host_end == std::string::npos ? std::string() : text.substr(host_end));
    }
    rule.pattern = rule.match_case ? text : lower(text);
}

}  // namespace

std::string ascii_host(std::string_view host)
{
    if (!host.empty() && host.back() == '.')
        host.remove_suffix(1);
    if (is_ascii(host))
        return lower(host);
    const QByteArray ace = QUrl::toAce(QString::fromUtf8(host.data(), int(host.size())));
    return lower(std::string_view(ace.constData(), std::size_t(ace.size())));
}

ParsedFilterLine parse_filter_line(std::string_view line)
{
    ParsedFilterLine parsed;
    line = trimmed(line);
    if (line.empty() || line.front() == '!' || line.front() == '[')
        return parsed;
    parsed.kind = ParsedFilterLine::Kind::skipped;
    if (is_cosmetic(line))
        return parsed;

    FilterRule &rule = parsed.rule;
    if (line.substr(0, 2) == "@@") {
        rule.exception = true;
        line.remove_prefix(2);
    }
    std::string_view pattern = line;
    if (const auto dollar = line.rfind('$'); dollar != std::string_view::npos) {
        pattern = line.substr(0, dollar);
        if (!parse_options(line.substr(dollar + 1), rule))
            return parsed;
    }
    // Regular expressions are not supported.
    if (pattern.size() > 2 && pattern.front() == '/' && pattern.back() == '/')
        return parsed;
    if (rule.important && rule.exception)
        return parsed;
    normalise_pattern(rule, pattern);
    // A rule that would stop every request, or most, on every site is a
    // mistake in the list (or a stray line of a damaged one), not a wish.
    const bool limited = rule.host_anchor || rule.start_anchor || !rule.include_domains.empty()
        || rule.party != FilterParty::any || rule.types != filter_type::when_unnamed;
    const auto literal = std::count_if(rule.pattern.begin(), rule.pattern.end(), [](char c) { return c != '*' && c != '^'; });
    if (!limited && literal < 3)
        return parsed;
    parsed.kind = ParsedFilterLine::Kind::rule;
    return parsed;
}
