/*
 * Turns one line of a filter list into a `ParsedFilterLine` and works out whether an "!#if"
 * condition holds. A line is trimmed, tried as element hiding first, and otherwise split into
 * pattern and options. The options are read before the pattern is normalised, because `match_case`
 * decides whether the pattern is lowered. `badfilter_key` splits lines with the same helpers, so a
 * disabling line and its target end up as equal text. The helpers pass views into the caller's
 * line, and text is copied only where a rule or key has to keep it.
 */
#include "protection/filter_syntax.h"

#include <QString>
#include <QUrl>

#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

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

// The cast matters: `std::tolower` is undefined for negative values, which bytes of UTF-8 text can
// be where `char` is signed.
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

// Where the sites end and the rest begins in a line of element hiding, an
// exception to it, or one of the dialects' scriptlet, style or procedural
// forms, which all put a "#" mark there.
struct CosmeticMark
{
    std::size_t at = std::string_view::npos;
    std::string_view mark;
};

// The earliest mark wins: in "example.com#@#.ad" it is "#@#" at 11. When there is none, `at` stays
// npos but `mark` may still be filled, since npos equals npos in the tie test, so callers must
// check `at`.
CosmeticMark cosmetic_mark(std::string_view line)
{
    CosmeticMark found;
    for (const std::string_view mark : {"##", "#@#", "#?#", "#$#", "#%#", "#@$#", "#@?#", "#@%#"}) {
        const auto at = line.find(mark);
        if (at < found.at || (at == found.at && mark.size() > found.mark.size()))
            found = {at, mark};
    }
    return found;
}

// Selectors the engine's CSS can express, and that cannot reach past their
// own rule in the style sheet they are put into.
bool is_plain_selector(std::string_view selector)
{
    if (selector.empty() || selector.front() == '@' || selector.front() == '+' || selector.front() == '^'
        || selector.find_first_of("{}") != std::string_view::npos || selector.find("/*") != std::string_view::npos)
        return false;
    // Names are sought as plain substrings, so an entry without a bracket covers a family: ":has"
    // stops both ":has(" and ":has-text(". A match inside a quoted attribute value also refuses
    // the selector.
    static const std::string_view procedural[] = {
        ":has", ":-abp-", ":xpath(", ":upward(", ":matches-", ":style(", ":remove", ":min-text-length(",
        ":watch-attr(", ":others(", ":if(", ":if-not(", ":nth-ancestor(", ":contains(",
    };
    return std::none_of(std::begin(procedural), std::end(procedural),
                        [selector](std::string_view name) { return selector.find(name) != std::string_view::npos; });
}

const std::unordered_map<std::string_view, std::uint32_t> &type_names()
{
    using namespace filter_type;
    // Keys are lower case, so callers must lower a name before looking it up. Aliases share one
    // bit, which makes "css,stylesheet" the same mask as "css".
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

// A host name, or an entity "name.*"; empty when it is neither.
std::string site_name(std::string_view entry)
{
    // For "example.*" the suffix comes off, "example" goes through `ascii_host`, and ".*" is put
    // back. A lone ".*" is too short to count as an entity and is refused below for its "*", as is
    // "*.example.com".
    const bool entity = entry.size() > 2 && entry.substr(entry.size() - 2) == ".*";
    if (entity)
        entry.remove_suffix(2);
    if (entry.empty() || entry.find_first_of("*/") != std::string_view::npos)
        return {};
    const std::string host = ascii_host(entry);
    return host.empty() || !entity ? host : host + ".*";
}

// An empty list succeeds and adds nothing, which leaves the rule open to every site. One bad or
// empty entry fails the whole list, but entries before it have already been added, so a caller
// must drop the rule on false.
bool parse_domains(std::string_view list, char separator, std::vector<std::string> &includes,
                   std::vector<std::string> &excludes)
{
    while (!list.empty()) {
        const auto bar = list.find(separator);
        std::string_view entry = trimmed(list.substr(0, bar));
        list = bar == std::string_view::npos ? std::string_view() : list.substr(bar + 1);
        const bool negated = !entry.empty() && entry.front() == '~';
        if (negated)
            entry.remove_prefix(1);
        const std::string host = site_name(entry);
        if (host.empty())
            return false;
        (negated ? excludes : includes).push_back(host);
    }
    return true;
}

// The options of a line: what follows its last "$", or for a regular
// expression the "$" right after its closing "/". Empty when it has none.
struct SplitLine
{
    std::string_view pattern;
    std::string_view options;
    bool has_options = false;
};

// "/ad$/$script" splits at the "$" after the closing slash, into "/ad$/" and "script", while
// "/ad$/" alone stays whole although it holds a "$". "/banner$image" has no "/$" and falls back to
// the last "$".
SplitLine split_options(std::string_view line)
{
    std::size_t dollar = std::string_view::npos;
    if (line.size() > 2 && line.front() == '/' && line.back() != '/') {
        if (const auto end = line.rfind("/$"); end != std::string_view::npos && end > 0)
            dollar = end + 1;
    }
    if (dollar == std::string_view::npos && !(line.size() > 2 && line.front() == '/' && line.back() == '/'))
        dollar = line.rfind('$');
    if (dollar == std::string_view::npos)
        return {line, {}, false};
    return {line.substr(0, dollar), line.substr(dollar + 1), true};
}

// Each comma splits, with no way to escape one. "a,,b" gives an empty middle entry, which
// `parse_options` refuses as unknown; a trailing comma adds no entry.
std::vector<std::string_view> option_list(std::string_view options)
{
    std::vector<std::string_view> list;
    while (!options.empty()) {
        const auto comma = options.find(',');
        list.push_back(trimmed(options.substr(0, comma)));
        options = comma == std::string_view::npos ? std::string_view() : options.substr(comma + 1);
    }
    return list;
}

// `name` must be given in lower case, as only `option` is lowered. Comparing sizes first keeps
// `std::equal` from reading past the end of `name`.
bool is_option(std::string_view option, std::string_view name)
{
    return option.size() == name.size()
        && std::equal(option.begin(), option.end(), name.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// False when an option is one the browser cannot act on; the rule is then
// skipped as a whole rather than applied more widely than it was written.
bool parse_options(std::string_view options, FilterRule &rule)
{
    // Named and negated types are gathered apart and combined after the loop, so the order of the
    // options does not change the mask.
    std::uint32_t named = 0;
    std::uint32_t negated = 0;
    for (const std::string_view written : option_list(options)) {
        const bool inverse = !written.empty() && written.front() == '~';
        const std::string_view name = inverse ? written.substr(1) : written;
        const auto equals = name.find('=');
        const std::string key = lower(name.substr(0, equals));
        if (equals != std::string_view::npos) {
            const std::string_view value = name.substr(equals + 1);
            if (inverse)
                return false;
            if (key == "domain" || key == "from") {
                if (!parse_domains(value, '|', rule.include_domains, rule.exclude_domains))
                    return false;
            } else if (key == "removeparam" && !value.empty() && value.find('/') == std::string_view::npos
                       && value.find_first_of(",|") == std::string_view::npos) {
                // A "~" in "removeparam=~name" belongs to the value and is kept in `param`; only a
                // "~" before the option's name sets `inverse`.
                rule.removes_param = true;
                rule.param = std::string(value);
            } else {
                return false;
            }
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
        } else if ((key == "elemhide" || key == "ehide") && !inverse && rule.exception) {
            // Accepted only in exceptions, so the caller must have set `rule.exception` before the
            // options are read.
            named |= filter_type::elemhide;
        } else if ((key == "generichide" || key == "ghide") && !inverse && rule.exception) {
            named |= filter_type::generichide;
        } else if (key == "removeparam" && !inverse) {
            rule.removes_param = true;
        } else {
            return false;
        }
    }
    // Parameters ride on pages' own addresses as much as on their requests.
    const std::uint32_t unnamed = rule.removes_param ? filter_type::when_unnamed | filter_type::document
                                                     : filter_type::when_unnamed;
    // "script,image" gives just those two bits, "~script" gives the default mask without script,
    // and "script,~script" gives 0, which the return below refuses.
    rule.types = (named ? named : unnamed) & ~negated;
    // A popup opens a window, not a request of a page: nothing here to act on.
    return (rule.types & ~filter_type::popup) != 0 && !(rule.removes_param && rule.important);
}

// `rule.match_case` must be final before this runs. "||Ads.example.com^*|" sets the host and end
// anchors, loses the end anchor again to the trailing "*", and is stored as "ads.example.com^".
void normalise_pattern(FilterRule &rule, std::string_view pattern)
{
    // Tested before the single "|", which would also match here and leave the second bar in the
    // pattern.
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
    // With runs of "*" folded into one, taking a single character off each end below is enough.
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
        // Only the host part may go through `ascii_host`; the rest of the pattern is put back as
        // written. If the conversion gives nothing, the text stays as it was.
        const auto host_end = text.find_first_of("/^*:?|");
        const std::string host = ascii_host(std::string_view(text).substr(0, host_end));
        if (!host.empty())
            text = host + (host_end == std::string::npos ? std::string() : text.substr(host_end));
    }
    // Addresses are matched with "|" in its plain form (see `make_filter_request`).
    for (std::size_t at = 0; (at = text.find('%', at)) != std::string::npos; ++at) {
        // The size check keeps both look-aheads within the text. Either case of the "c" is
        // accepted because lowering comes last, and not at all for `match_case` rules.
        if (text.size() - at >= 3 && text[at + 1] == '7' && (text[at + 2] == 'c' || text[at + 2] == 'C'))
            text.replace(at, 3, "|");
    }
    rule.pattern = rule.match_case ? text : lower(text);
}

}  // namespace

std::string ascii_host(std::string_view host)
{
    if (!host.empty() && host.back() == '.')
        host.remove_suffix(1);
    // ASCII text is only lowered, which spares most hosts the trip through QString. `QUrl::toAce`
    // gives an empty result for a name it cannot convert, and that is how callers learn of it.
    if (is_ascii(host))
        return lower(host);
    const QByteArray ace = QUrl::toAce(QString::fromUtf8(host.data(), int(host.size())));
    return lower(std::string_view(ace.constData(), std::size_t(ace.size())));
}

// "||a.com^$script,badfilter,Image" and "||a.com^$image,script" both give "||a.com^$image,script".
// The pattern keeps its case, and a line left without options gets no "$".
std::string badfilter_key(std::string_view line)
{
    line = trimmed(line);
    const SplitLine split = split_options(line);
    std::vector<std::string> options;
    for (const std::string_view option : option_list(split.options)) {
        if (!is_option(option, "badfilter"))
            options.push_back(lower(option));
    }
    std::sort(options.begin(), options.end());
    std::string key(split.pattern);
    for (std::size_t i = 0; i < options.size(); ++i)
        key += (i == 0 ? "$" : ",") + options[i];
    return key;
}

ParsedFilterLine parse_filter_line(std::string_view line)
{
    ParsedFilterLine parsed;
    line = trimmed(line);
    if (line.empty() || line.front() == '!' || line.front() == '[')
        return parsed;
    // From here each early return means skipped. `rule` or `hiding` may be half filled by then, so
    // callers must go by `kind`.
    parsed.kind = ParsedFilterLine::Kind::skipped;
    // Looked for before any "$" is split off, since a selector may hold one, as in
    // `[href$=".gif"]`.
    if (const CosmeticMark mark = cosmetic_mark(line); mark.at != std::string_view::npos) {
        if (mark.mark != "##" && mark.mark != "#@#")
            return parsed;
        HidingRule &hiding = parsed.hiding;
        hiding.exception = mark.mark == "#@#";
        hiding.selector = std::string(trimmed(line.substr(mark.at + mark.mark.size())));
        if (!is_plain_selector(hiding.selector)
            || !parse_domains(line.substr(0, mark.at), ',', hiding.include_domains, hiding.exclude_domains))
            return parsed;
        parsed.kind = ParsedFilterLine::Kind::hiding;
        return parsed;
    }

    FilterRule &rule = parsed.rule;
    if (line.substr(0, 2) == "@@") {
        rule.exception = true;
        line.remove_prefix(2);
    }
    const SplitLine split = split_options(line);
    if (split.has_options) {
        const auto options = option_list(split.options);
        // Must come before `parse_options`, which would refuse "badfilter" as unknown. The "@@"
        // taken off above is put back so that the key equals that of the exception it turns off.
        if (std::any_of(options.begin(), options.end(), [](std::string_view o) { return is_option(o, "badfilter"); })) {
            parsed.kind = ParsedFilterLine::Kind::disabling;
            parsed.disables = badfilter_key(std::string(rule.exception ? "@@" : "") + std::string(line));
            return parsed;
        }
        if (!parse_options(split.options, rule))
            return parsed;
    }
    std::string_view pattern = split.pattern;
    if (rule.important && rule.exception)
        return parsed;
    // The length test keeps "//" from becoming an empty expression. "/ads/" counts as an
    // expression too, not as a path.
    if (pattern.size() > 2 && pattern.front() == '/' && pattern.back() == '/') {
        rule.regex = true;
        rule.pattern = std::string(pattern.substr(1, pattern.size() - 2));
        // Compiled only to test it, then dropped; the rule keeps the source. RE2 refuses
        // look-arounds and backreferences, so such lines are skipped.
        if (rule.removes_param || !RE2(rule.pattern, RE2::Quiet).ok())
            return parsed;
        parsed.kind = ParsedFilterLine::Kind::rule;
        return parsed;
    }
    normalise_pattern(rule, pattern);
    // A rule that would stop every request, or most, on every site is a
    // mistake in the list (or a stray line of a damaged one), not a wish.
    const bool limited = rule.host_anchor || rule.start_anchor || !rule.include_domains.empty()
        || rule.party != FilterParty::any || rule.types != filter_type::when_unnamed || rule.removes_param;
    // "ad*" is stored as "ad", which has 2 literal characters and no limit, so it is skipped.
    // "||a^" passes through its host anchor, but "||*" has lost that anchor in `normalise_pattern`
    // and is skipped.
    const auto literal = std::count_if(rule.pattern.begin(), rule.pattern.end(), [](char c) { return c != '*' && c != '^'; });
    if (!limited && literal < 3)
        return parsed;
    parsed.kind = ParsedFilterLine::Kind::rule;
    return parsed;
}

bool filter_condition_holds(std::string_view expression)
{
    // "!", "&&", "||" and brackets over names, by recursive descent.
    struct Parser
    {
        std::string_view text;
        std::size_t at = 0;

        void blanks()
        {
            while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
                ++at;
        }
        // Blanks are passed over even when the token is not there, which does no harm as the next
        // step skips them too.
        bool take(std::string_view token)
        {
            blanks();
            if (text.substr(at, token.size()) != token)
                return false;
            at += token.size();
            return true;
        }
        bool any()
        {
            bool value = all();
            // The new operand stands first so that it is always parsed. With `value || all()` a
            // true left side would leave `at` in front of the operand and the rest unread. `all`
            // does likewise.
            while (take("||"))
                value = all() || value;
            return value;
        }
        bool all()
        {
            bool value = one();
            while (take("&&"))
                value = one() && value;
            return value;
        }
        // "!" takes just the next operand, so "!a && b" means (!a) && b. A missing ")" is
        // tolerated, as the result of that `take` is ignored.
        bool one()
        {
            if (take("!"))
                return !one();
            if (take("(")) {
                const bool value = any();
                take(")");
                return value;
            }
            blanks();
            const std::size_t begin = at;
            while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_'))
                ++at;
            static const std::unordered_set<std::string_view> true_names = {"env_chromium"};
            // Unknown names are false, and so is the empty name that an empty expression or a
            // missing operand gives.
            return true_names.count(text.substr(begin, at - begin)) != 0;
        }
    };
    Parser parser{trimmed(expression)};
    return parser.any();
}
