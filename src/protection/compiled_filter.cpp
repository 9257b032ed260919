/*
 * Turns parsed filter rules into sorted flat arrays with a hash index over them, and answers
 * requests from that index. The constructor picks a token for each rule, sorts by token and group,
 * writes texts into one shared string, then builds the index and compiles the regular expressions.
 * A request goes through find_all, which gathers the slots of its words and sites; any_match or
 * each_match then tests one group's range in those slots through applies. Rules and requests must
 * be split into words, lowercased and hashed the same way, or a rule is never looked at.
 */
#include "protection/compiled_filter.h"

#include "protection/filter_pattern.h"

#include <re2/re2.h>

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <unordered_set>

namespace {

// Words in nearly every address: filing a rule under one of them would make
// every request look at it.
bool is_everyday_word(std::string_view word)
{
    // Compared as they stand, so the caller must pass the word in lower case.
    static const std::unordered_set<std::string_view> words = {
        "http", "https", "www", "com", "net", "org", "js", "html", "htm", "php", "png",
        "jpg", "gif", "css", "static", "cdn", "api", "img", "v1", "v2", "min", "id",
    };
    return words.count(word) != 0;
}

// The words of a pattern that an address it matches holds as whole words:
// neither end may touch a "*" or an unanchored end of the pattern.
std::vector<std::string_view> whole_words(const FilterRule &rule)
{
    std::vector<std::string_view> words;
    const std::string_view pattern = rule.pattern;
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (!is_filter_word_char(pattern[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < pattern.size() && is_filter_word_char(pattern[end]))
            ++end;
        // At the pattern's start either anchor will do: no word character can then come before the
        // run in the address.
        const bool left = i == 0 ? rule.host_anchor || rule.start_anchor : pattern[i - 1] != '*';
        const bool right = end == pattern.size() ? rule.end_anchor : pattern[end] != '*';
        if (left && right)
            words.push_back(pattern.substr(i, end - i));
        i = end;
    }
    return words;
}

std::string lowered(std::string_view word)
{
    // Touches ASCII letters only and leaves other bytes as they are, whatever the locale.
    std::string result(word);
    for (char &c : result)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return result;
}

// Rules that name their sites but no word are filed under each site, in a
// space of numbers apart from the words'.
std::uint32_t site_token(std::string_view site)
{
    // 0 marks an unfiled rule and an empty slot, so a hash that comes out as 0 is moved to 1.
    // Should a site and a word still share a token, their rules share a slot; that costs some
    // extra tests but changes no answer, as applies checks each rule in full.
    const std::uint32_t token = filter_token(site) ^ 0x5bd1e995u;
    return token ? token : 1;
}

std::uint32_t slot_index(std::uint32_t token, std::size_t mask)
{
    // The product wraps at 32 bits by design. The mask must be a power of two less one, so that
    // the result stays inside the table.
    return std::uint32_t((token * 2654435761u) & mask);
}

}  // namespace

// Works in two stages: first a token for each rule, which needs the word counts of the whole list,
// then the layout of rules and texts. The index can be built only after rules_ has its final
// order, since slots hold positions in it.
CompiledFilter::CompiledFilter(const std::vector<FilterRule> &rules, const std::vector<HidingRule> &hiding)
    : hiding_(hiding)
{
    // Each rule goes under its rarest whole word, counted over all rules.
    struct Candidate
    {
        std::uint32_t token;
        std::uint32_t penalty;
    };
    std::vector<std::vector<Candidate>> candidates(rules.size());
    std::unordered_map<std::uint32_t, std::uint32_t> uses;
    uses.reserve(rules.size());
    for (std::size_t i = 0; i < rules.size(); ++i) {
        // A regular expression has no words that can be read off its text, so it gets no candidate
        // and keeps token 0.
        if (rules[i].regex)
            continue;
        for (const std::string_view word : whole_words(rules[i])) {
            const std::string lower = lowered(word);
            // The penalties rank words before their counts do: "js" used once costs 1 + 1001000,
            // while "banner" used 40 times costs 40 and wins. A penalised word is still taken when
            // the rule has no better one, which beats testing the rule on every request.
            const std::uint32_t penalty = (is_everyday_word(lower) ? 1000000u : 0u) + (word.size() < 3 ? 1000u : 0u);
            candidates[i].push_back({filter_token(lower), penalty});
            ++uses[candidates[i].back().token];
        }
    }
    // 0 stays for rules without a candidate: they are filed by site below, or else looked at for
    // every request.
    std::vector<std::uint32_t> tokens(rules.size(), 0);
    for (std::size_t i = 0; i < rules.size(); ++i) {
        std::uint64_t best_cost = ~std::uint64_t(0);
        for (const Candidate &candidate : candidates[i]) {
            const std::uint64_t cost = std::uint64_t(uses[candidate.token]) + candidate.penalty;
            // Strictly less, so of equally rare words the first in the pattern is kept.
            if (cost < best_cost) {
                best_cost = cost;
                tokens[i] = candidate.token;
            }
        }
    }
    // Laid out by token, then group: the rules a word files, and their
    // patterns, lie side by side, so a request reads them in a few cache lines.
    const auto group_of = [](const FilterRule &rule) {
        // The order of these tests matters: a parameter rule goes to its own groups whatever its
        // types are, and an exception goes to the exception group even when it is marked
        // important.
        if (rule.removes_param)
            return rule.exception ? removeparam_exception_group : removeparam_group;
        if (rule.types & (filter_type::elemhide | filter_type::generichide))
            return hiding_exception_group;
        return rule.exception ? exception_group : rule.important ? important_group : block_group;
    };
    struct Placed
    {
        std::uint32_t source;
        std::uint32_t token;
    };
    std::vector<Placed> placed;
    placed.reserve(rules.size());
    for (std::uint32_t i = 0; i < rules.size(); ++i) {
        const auto &sites = rules[i].include_domains;
        // find_all looks up the context host and its parent names as they are spelled, so "name.*"
        // could never be found by its hash. One such site is enough to keep the whole rule among
        // the unfiled ones.
        const bool by_site = tokens[i] == 0 && !sites.empty()
            && std::none_of(sites.begin(), sites.end(), [](const std::string &site) { return site.back() == '*'; });
        if (!by_site) {
            placed.push_back({i, tokens[i]});
            continue;
        }
        // One entry per site: a rule for a.com and b.com is found from either. A request on
        // c.a.com finds it too, since the lookup also tries a.com.
        for (const std::string &site : sites)
            placed.push_back({i, site_token(site)});
    }
    // build_index relies on this order: a token's rules must be adjacent and their groups
    // ascending. Being stable, the sort keeps rules of the same token and group in list order.
    std::stable_sort(placed.begin(), placed.end(), [&](const Placed &a, const Placed &b) {
        return a.token != b.token ? a.token < b.token : group_of(rules[a.source]) < group_of(rules[b.source]);
    });
    // A rule filed under several sites keeps its texts once.
    std::unordered_map<std::uint32_t, Rule> written;
    rules_.reserve(placed.size());
    for (const Placed &place : placed) {
        const std::uint32_t i = place.source;
        const FilterRule &source = rules[i];
        // Only the token differs between the copies. They share the pattern offset too, which is
        // the key of regexes_, so the expression is compiled once for all of them.
        if (const auto same = written.find(i); same != written.end()) {
            Rule rule = same->second;
            rule.token = place.token;
            rules_.push_back(rule);
            continue;
        }
        Rule rule{};
        rule.pattern_offset = std::uint32_t(strings_.size());
        rule.pattern_length = std::uint32_t(source.pattern.size());
        strings_ += source.pattern;
        rule.domains_offset = std::uint32_t(domains_.size());
        // The counts are clamped to their 16 bits, and the loop below writes just as many names as
        // they say. Thus the excludes start right after the includes, where applies_on expects
        // them.
        rule.include_count = std::uint16_t(std::min<std::size_t>(source.include_domains.size(), 0xFFFF));
        rule.exclude_count = std::uint16_t(std::min<std::size_t>(source.exclude_domains.size(), 0xFFFF));
        for (const auto *list : {&source.include_domains, &source.exclude_domains}) {
            const std::size_t count = list == &source.include_domains ? rule.include_count : rule.exclude_count;
            for (std::size_t d = 0; d < count; ++d) {
                domains_.push_back({std::uint32_t(strings_.size()), std::uint32_t((*list)[d].size())});
                strings_ += (*list)[d];
            }
        }
        const std::string extra = source.regex ? regex_literal(source.pattern) : source.param;
        rule.extra_offset = std::uint32_t(strings_.size());
        rule.extra_length = std::uint32_t(extra.size());
        strings_ += extra;
        // The flag spares rules without such sites the call to context_suffix in applies_on.
        const auto is_entity = [](const std::string &site) { return site.size() > 2 && site.back() == '*'; };
        const bool entities = std::any_of(source.include_domains.begin(), source.include_domains.end(), is_entity)
            || std::any_of(source.exclude_domains.begin(), source.exclude_domains.end(), is_entity);
        rule.types = source.types;
        rule.token = place.token;
        rule.flags = std::uint8_t((source.host_anchor ? host_anchor : 0) | (source.start_anchor ? start_anchor : 0)
                                  | (source.end_anchor ? end_anchor : 0) | (source.match_case ? match_case : 0)
                                  | (source.regex ? regex : 0) | (entities ? entity_sites : 0));
        rule.party = std::uint8_t(source.party);
        rule.group = group_of(source);
        rules_.push_back(rule);
        written.emplace(i, rule);
    }
    build_index();
    compile_regexes();
}

bool CompiledFilter::compile_regexes()
{
    // Entries are keyed by pattern offset, so copies of a rule filed under several sites find
    // theirs already there. The offsets must lie inside strings_ by now, as the source is read
    // from there.
    regexes_.clear();
    for (const Rule &rule : rules_) {
        if (!(rule.flags & regex) || regexes_.count(rule.pattern_offset))
            continue;
        // Quiet keeps RE2 from logging a bad expression; the failure is reported through ok()
        // instead.
        RE2::Options options(RE2::Quiet);
        options.set_case_sensitive(rule.flags & match_case);
        const std::string_view source = text({rule.pattern_offset, rule.pattern_length});
        auto compiled = std::make_shared<const RE2>(re2::StringPiece(source.data(), source.size()), options);
        if (!compiled->ok())
            return false;
        regexes_.emplace(rule.pattern_offset, std::move(compiled));
    }
    return true;
}

bool CompiledFilter::build_index()
{
    static std::atomic<std::uint64_t> last_id{0};
    // Each successful or failed build takes a fresh number, starting at 1, so an answer that
    // page_excepted kept for one filter is not used for another built later. A copied filter keeps
    // the number, which is right because its rules are the same.
    id_ = ++last_id;
    std::size_t tokens = 0;
    for (std::size_t i = 0; i < rules_.size(); ++i) {
        if (i > 0) {
            const Rule &before = rules_[i - 1];
            const Rule &rule = rules_[i];
            if (rule.token < before.token || (rule.token == before.token && rule.group < before.group))
                return false;
        }
        // In sorted order a new token shows as a change from the rule before, so this adds 1 per
        // distinct token. Token 0 is not counted, as it gets no slot in the table.
        tokens += rules_[i].token && (i == 0 || rules_[i].token != rules_[i - 1].token);
        has_param_rules_ = has_param_rules_ || rules_[i].group == removeparam_group;
    }
    std::size_t size = 16;
    // Stops once the table has at least one and a half times as many slots as tokens: 10 tokens
    // fit in 16 (32 against 30), while 11 need 32 (32 is less than 33). The free third is what
    // ends the probing in find and in the loop below.
    while (size * 2 < tokens * 3)
        size *= 2;
    slots_.assign(size, Slot{});
    words_present_.assign(word_mask + 1, 0);
    for (std::size_t i = 0; i < rules_.size();) {
        const std::uint32_t token = rules_[i].token;
        Slot slot;
        slot.token = token;
        slot.begin = std::uint32_t(i);
        // Each pass moves i over one group, so ends[group] is also where the next group begins,
        // and an empty group ends where the one before it did. Two blocking rules at 10 and 11
        // give begin 10 and ends 10, 12, 12, 12, 12, 12. A group number of group_count or more
        // would leave i in place and the outer loop would never finish.
        for (int group = 0; group < group_count; ++group) {
            while (i < rules_.size() && rules_[i].token == token && rules_[i].group == group)
                ++i;
            slot.ends[group] = std::uint32_t(i);
        }
        if (!token) {
            unfiled_ = slot;
            continue;
        }
        // The low six bits of the token choose the bit and the next fourteen the word. find_all
        // must test with the same formula. Tokens that agree in these twenty bits share a bit, so
        // a set bit means "perhaps" and a clear one "no".
        words_present_[(token >> 6) & word_mask] |= std::uint64_t(1) << (token & 63);
        std::uint32_t at = slot_index(token, size - 1);
        // Tokens are distinct here, so the first free slot is the right one. Slots are never
        // removed, which lets find stop at the first empty one.
        while (slots_[at].token)
            at = (at + 1) & std::uint32_t(size - 1);
        slots_[at] = slot;
    }
    return true;
}

const CompiledFilter::Slot *CompiledFilter::find(std::uint32_t token) const
{
    if (slots_.empty())
        return nullptr;
    const std::size_t mask = slots_.size() - 1;
    // Follows the same steps as the insertion in build_index, wrapping at the table's end. It
    // stops at the token or at an empty slot, and the table's size guarantees there is one.
    for (std::uint32_t at = slot_index(token, mask);; at = (at + 1) & std::uint32_t(mask)) {
        if (slots_[at].token == token)
            return &slots_[at];
        if (!slots_[at].token)
            return nullptr;
    }
}

std::string_view CompiledFilter::text(Text where) const
{
    // The view points into strings_ and lasts only as long as that string is left unchanged.
    return std::string_view(strings_).substr(where.offset, where.length);
}

bool CompiledFilter::applies_on(const Rule &rule, const FilterRequest &request) const
{
    // Walks from the full host up through its parents, and the first listed name met decides.
    // Excludes are tested first at each level, so a name in both lists counts as excluded.
    std::string_view host = request.context_host;
    if (rule.include_count == 0 && rule.exclude_count == 0)
        return true;
    // The most specific listed name decides: "a.com|~b.a.com" holds on
    // c.a.com and not on x.b.a.com.
    const Text *includes = domains_.data() + rule.domains_offset;
    const Text *excludes = includes + rule.include_count;
    // "name.*" names the host's own label before its public suffix.
    const std::string_view suffix = rule.flags & entity_sites ? request.context_suffix() : std::string_view();
    const auto names = [&](std::string_view site, std::string_view name) {
        if (site == name)
            return true;
        if (suffix.empty() || site.size() < 3 || site.back() != '*')
            return false;
        const std::string_view base = site.substr(0, site.size() - 1);  // "name."
        return name.size() == base.size() + suffix.size() && name.substr(0, base.size()) == base
            && name.substr(base.size()) == suffix;
    };
    while (!host.empty()) {
        for (std::uint16_t i = 0; i < rule.exclude_count; ++i) {
            if (names(text(excludes[i]), host))
                return false;
        }
        for (std::uint16_t i = 0; i < rule.include_count; ++i) {
            if (names(text(includes[i]), host))
                return true;
        }
        const auto dot = host.find('.');
        host = dot == std::string_view::npos ? std::string_view() : host.substr(dot + 1);
    }
    // No listed name was met: a rule with only excludes holds here, and one with includes does
    // not. An empty context host ends up here at once.
    return rule.include_count == 0;
}

bool CompiledFilter::applies(const Rule &rule, const FilterRequest &request) const
{
    // The tests run from cheap to costly: a bit mask, the site lists, the party, and the pattern
    // last.
    if (!(rule.types & request.type) || !applies_on(rule, request))
        return false;
    if (rule.party != std::uint8_t(FilterParty::any)
        && request.third_party() != (rule.party == std::uint8_t(FilterParty::third_only)))
        return false;
    return pattern_matches(rule, request);
}

bool CompiledFilter::pattern_matches(const Rule &rule, const FilterRequest &request) const
{
    // Without match_case the comparison is made on the lowercased address.
    const std::string_view url = rule.flags & match_case ? request.url() : request.url_lower();
    if (rule.flags & regex) {
        // The expression runs only where its literal piece is found.
        const std::string_view literal = text({rule.extra_offset, rule.extra_length});
        if (url.find(literal) == std::string_view::npos)
            return false;
        const auto compiled = regexes_.find(rule.pattern_offset);
        // The expression sees the address as written, because case is already settled by the
        // option set in compile_regexes. A source without a compiled entry matches nothing.
        const std::string_view written = request.url();
        return compiled != regexes_.end()
            && RE2::PartialMatch(re2::StringPiece(written.data(), written.size()), *compiled->second);
    }
    return filter_pattern_matches(text({rule.pattern_offset, rule.pattern_length}), rule.flags & host_anchor,
                                  rule.flags & start_anchor, rule.flags & end_anchor, url, request.host_begin,
                                  request.host_end);
}

template <typename Each>
void CompiledFilter::each_match(Group group, const FilterRequest &request, const std::vector<const Slot *> &found,
                                Each each) const
{
    const auto in = [&](const Slot &slot) {
        // A group starts where the one before it ends; the first has no predecessor and starts at
        // the slot's begin. any_match uses the same ranges but stops at the first hit.
        const std::uint32_t begin = group == 0 ? slot.begin : slot.ends[group - 1];
        for (std::uint32_t i = begin; i < slot.ends[group]; ++i) {
            if (applies(rules_[i], request))
                each(rules_[i]);
        }
    };
    in(unfiled_);
    for (const Slot *slot : found)
        in(*slot);
}

std::vector<std::string> CompiledFilter::params_to_remove(const FilterRequest &request) const
{
    // Allocated once per thread and refilled by find_all, so no slot pointer from an earlier call
    // is used.
    thread_local std::vector<const Slot *> found;
    find_all(request, found);
    std::vector<std::string> params;
    each_match(removeparam_group, request, found, [&](const Rule &rule) {
        params.emplace_back(text({rule.extra_offset, rule.extra_length}));
    });
    // The page is asked about only when there is something to remove. That check searches with a
    // list of its own, so `found` still holds this request's slots for the exceptions below.
    if (params.empty() || (!request.context.isEmpty() && page_excepted(request.context)))
        return {};
    std::vector<std::string> excepted;
    each_match(removeparam_exception_group, request, found, [&](const Rule &rule) {
        excepted.emplace_back(text({rule.extra_offset, rule.extra_length}));
    });
    // An exception without a parameter excepts them all.
    if (std::find(excepted.begin(), excepted.end(), std::string()) != excepted.end())
        return {};
    // Several rules may name the same parameter, and one filed under two sites of the host is met
    // twice. Sorting first puts equal names side by side for unique: b, a, b becomes a, b, and an
    // exception for b then leaves a.
    std::sort(params.begin(), params.end());
    params.erase(std::unique(params.begin(), params.end()), params.end());
    params.erase(std::remove_if(params.begin(), params.end(),
                                [&](const std::string &param) {
                                    return std::find(excepted.begin(), excepted.end(), param) != excepted.end();
                                }),
                 params.end());
    return params;
}

bool CompiledFilter::page_excepted_from(const QUrl &page, std::uint32_t type) const
{
    // Only exceptions that name pages, or their element hiding, apply to a
    // page's own address.
    const FilterRequest request = make_filter_request(page, type, page);
    std::vector<const Slot *> found;
    find_all(request, found);
    return any_match(type == filter_type::document ? exception_group : hiding_exception_group, request, found);
}

HidingStyle CompiledFilter::hiding_style(const QUrl &page, std::string_view frame_host) const
{
    // An exception from generic hiding alone does not end here: site selectors still apply, and
    // style_for is told to leave the generic ones out.
    if (page_excepted(page) || page_excepted_from(page, filter_type::elemhide))
        return {};
    return hiding_.style_for(frame_host, !page_excepted_from(page, filter_type::generichide));
}

bool CompiledFilter::any_match(Group group, const FilterRequest &request, const std::vector<const Slot *> &found) const
{
    const auto any_in = [&](const Slot &slot) {
        const std::uint32_t begin = group == 0 ? slot.begin : slot.ends[group - 1];
        for (std::uint32_t i = begin; i < slot.ends[group]; ++i) {
            if (applies(rules_[i], request))
                return true;
        }
        return false;
    };
    return any_in(unfiled_) || std::any_of(found.begin(), found.end(), [&](const Slot *slot) { return any_in(*slot); });
}

void CompiledFilter::find_all(const FilterRequest &request, std::vector<const Slot *> &found) const
{
    // Sites come first, then words, and both pass through the presence bits before the table is
    // probed. The search for duplicates matters because an address often repeats a word, and a
    // slot listed twice would have its rules tested twice.
    found.clear();
    const auto look_up = [&](std::uint32_t token) {
        if (words_present_[(token >> 6) & word_mask] & (std::uint64_t(1) << (token & 63))) {
            if (const Slot *slot = find(token); slot && std::find(found.begin(), found.end(), slot) == found.end())
                found.push_back(slot);
        }
    };
    // For c.a.com this looks up c.a.com, a.com and com, so a rule filed under a.com is found from
    // its subdomains.
    for (std::string_view site = request.context_host; !site.empty();) {
        look_up(site_token(site));
        const auto dot = site.find('.');
        site = dot == std::string_view::npos ? std::string_view() : site.substr(dot + 1);
    }
    // The lowercased address is used for match_case rules as well, since the constructor hashed
    // their words in lower case. pattern_matches checks the case afterwards.
    const std::string_view url = request.url_lower();
    for (std::size_t i = 0; i < url.size();) {
        if (!is_filter_word_char(url[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < url.size() && is_filter_word_char(url[end]))
            ++end;
        look_up(filter_token(url.substr(i, end - i)));
        i = end;
    }
}

bool CompiledFilter::should_block(const FilterRequest &request) const
{
    // Kept from request to request: no allocation per question.
    thread_local std::vector<const Slot *> found;
    find_all(request, found);
    // Important rules are asked first and settle the matter, so neither an exception nor an
    // excepted page can undo them.
    if (any_match(important_group, request, found))
        return true;
    // Exceptions are looked at only after a blocking rule has matched, which spares the second
    // pass for requests that nothing blocks.
    if (!any_match(block_group, request, found) || any_match(exception_group, request, found))
        return false;
    // A document request does not get the page-wide check, and without a context there is no page
    // to ask about.
    return request.type == filter_type::document || request.context.isEmpty() || !page_excepted(request.context);
}

bool CompiledFilter::page_excepted(const QUrl &page_url) const
{
    // A page's requests come one after another: its answer is kept.
    thread_local std::uint64_t filter = 0;
    thread_local QUrl page;
    thread_local bool excepted = false;
    if (filter != id_ || page != page_url) {
        filter = id_;
        page = page_url;
        excepted = page_excepted_from(page_url, filter_type::document);
    }
    return excepted;
}

std::size_t CompiledFilter::memory_use() const
{
    // Counts capacities, which is what the arrays hold on to, and not their sizes. The compiled
    // expressions are not part of the sum.
    std::size_t total = rules_.capacity() * sizeof(Rule) + strings_.capacity() + domains_.capacity() * sizeof(Text)
        + slots_.capacity() * sizeof(Slot) + words_present_.capacity() * sizeof(std::uint64_t)
        + hiding_.memory_use();
    return total;
}
