#include "protection/compiled_filter.h"

#include "protection/filter_pattern.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

// Words in nearly every address: filing a rule under one of them would make
// every request look at it.
bool is_everyday_word(std::string_view word)
{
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
    std::string result(word);
    for (char &c : result)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return result;
}

std::uint32_t slot_index(std::uint32_t token, std::size_t mask)
{
    return std::uint32_t((token * 2654435761u) & mask);
}

}  // namespace

CompiledFilter::CompiledFilter(const std::vector<FilterRule> &rules)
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
        for (const std::string_view word : whole_words(rules[i])) {
            const std::string lower = lowered(word);
            const std::uint32_t penalty = (is_everyday_word(lower) ? 1000000u : 0u) + (word.size() < 3 ? 1000u : 0u);
            candidates[i].push_back({filter_token(lower), penalty});
            ++uses[candidates[i].back().token];
        }
    }
    rules_.reserve(rules.size());
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const FilterRule &source = rules[i];
        Rule rule{};
        rule.pattern_offset = std::uint32_t(strings_.size());
        rule.pattern_length = std::uint32_t(source.pattern.size());
        strings_ += source.pattern;
        rule.domains_offset = std::uint32_t(domains_.size());
        rule.include_count = std::uint16_t(std::min<std::size_t>(source.include_domains.size(), 0xFFFF));
        rule.exclude_count = std::uint16_t(std::min<std::size_t>(source.exclude_domains.size(), 0xFFFF));
        for (const auto *list : {&source.include_domains, &source.exclude_domains}) {
            const std::size_t count = list == &source.include_domains ? rule.include_count : rule.exclude_count;
            for (std::size_t d = 0; d < count; ++d) {
                domains_.push_back({std::uint32_t(strings_.size()), std::uint32_t((*list)[d].size())});
                strings_ += (*list)[d];
            }
        }
        rule.types = source.types;
        std::uint32_t best = 0;
        std::uint64_t best_cost = ~std::uint64_t(0);
        for (const Candidate &candidate : candidates[i]) {
            const std::uint64_t cost = std::uint64_t(uses[candidate.token]) + candidate.penalty;
            if (cost < best_cost) {
                best_cost = cost;
                best = candidate.token;
            }
        }
        rule.token = best;
        rule.flags = std::uint8_t((source.host_anchor ? host_anchor : 0) | (source.start_anchor ? start_anchor : 0)
                                  | (source.end_anchor ? end_anchor : 0) | (source.match_case ? match_case : 0));
        rule.party = std::uint8_t(source.party);
        rule.group = source.exception ? exception_group : source.important ? important_group : block_group;
        rules_.push_back(rule);
    }
    order_rules();
    build_index();
}

void CompiledFilter::order_rules()
{
    filed_.clear();
    for (std::uint32_t i = 0; i < rules_.size(); ++i) {
        if (rules_[i].token)
            filed_.push_back(i);
    }
    std::sort(filed_.begin(), filed_.end(), [this](std::uint32_t a, std::uint32_t b) {
        const Rule &x = rules_[a];
        const Rule &y = rules_[b];
        return x.token != y.token ? x.token < y.token : x.group != y.group ? x.group < y.group : a < b;
    });
}

void CompiledFilter::build_index()
{
    const std::vector<std::uint32_t> &order = filed_;
    for (auto &list : unfiled_)
        list.clear();
    for (std::uint32_t i = 0; i < rules_.size(); ++i) {
        if (!rules_[i].token)
            unfiled_[rules_[i].group].push_back(i);
    }
    std::size_t tokens = 0;
    for (std::size_t i = 0; i < order.size(); ++i)
        tokens += i == 0 || rules_[order[i]].token != rules_[order[i - 1]].token;
    std::size_t size = 16;
    while (size < tokens * 2)
        size *= 2;
    slots_.assign(size, Slot{});
    for (std::size_t i = 0; i < order.size();) {
        const std::uint32_t token = rules_[order[i]].token;
        Slot slot;
        slot.token = token;
        slot.begin = std::uint32_t(i);
        for (int group = 0; group < group_count; ++group) {
            while (i < order.size() && rules_[order[i]].token == token && rules_[order[i]].group == group)
                ++i;
            slot.ends[group] = std::uint32_t(i);
        }
        std::uint32_t at = slot_index(token, size - 1);
        while (slots_[at].token)
            at = (at + 1) & std::uint32_t(size - 1);
        slots_[at] = slot;
    }
}

const CompiledFilter::Slot *CompiledFilter::find(std::uint32_t token) const
{
    if (slots_.empty())
        return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::uint32_t at = slot_index(token, mask);; at = (at + 1) & std::uint32_t(mask)) {
        if (slots_[at].token == token)
            return &slots_[at];
        if (!slots_[at].token)
            return nullptr;
    }
}

std::string_view CompiledFilter::text(Text where) const
{
    return std::string_view(strings_).substr(where.offset, where.length);
}

bool CompiledFilter::applies_on(const Rule &rule, std::string_view host) const
{
    if (rule.include_count == 0 && rule.exclude_count == 0)
        return true;
    // The most specific listed name decides: "a.com|~b.a.com" holds on
    // c.a.com and not on x.b.a.com.
    const Text *includes = domains_.data() + rule.domains_offset;
    const Text *excludes = includes + rule.include_count;
    while (!host.empty()) {
        for (std::uint16_t i = 0; i < rule.exclude_count; ++i) {
            if (text(excludes[i]) == host)
                return false;
        }
        for (std::uint16_t i = 0; i < rule.include_count; ++i) {
            if (text(includes[i]) == host)
                return true;
        }
        const auto dot = host.find('.');
        host = dot == std::string_view::npos ? std::string_view() : host.substr(dot + 1);
    }
    return rule.include_count == 0;
}

bool CompiledFilter::applies(const Rule &rule, const FilterRequest &request) const
{
    if (!(rule.types & request.type) || !applies_on(rule, request.context_host))
        return false;
    if (rule.party != std::uint8_t(FilterParty::any)
        && request.third_party() != (rule.party == std::uint8_t(FilterParty::third_only)))
        return false;
    const std::string &url = rule.flags & match_case ? request.url : request.url_lower;
    return filter_pattern_matches(text({rule.pattern_offset, rule.pattern_length}), rule.flags & host_anchor,
                                  rule.flags & start_anchor, rule.flags & end_anchor, url, request.host_begin,
                                  request.host_end);
}

bool CompiledFilter::any_match(Group group, const FilterRequest &request, const std::vector<const Slot *> &found) const
{
    for (const std::uint32_t i : unfiled_[group]) {
        if (applies(rules_[i], request))
            return true;
    }
    for (const Slot *slot : found) {
        const std::uint32_t begin = group == 0 ? slot->begin : slot->ends[group - 1];
        for (std::uint32_t i = begin; i < slot->ends[group]; ++i) {
            if (applies(rules_[filed_[i]], request))
                return true;
        }
    }
    return false;
}

std::vector<const CompiledFilter::Slot *> CompiledFilter::slots_for(const FilterRequest &request) const
{
    std::vector<const Slot *> found;
    found.reserve(32);
    const std::string_view url = request.url_lower;
    for (std::size_t i = 0; i < url.size();) {
        if (!is_filter_word_char(url[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < url.size() && is_filter_word_char(url[end]))
            ++end;
        if (const Slot *slot = find(filter_token(url.substr(i, end - i)));
            slot && std::find(found.begin(), found.end(), slot) == found.end())
            found.push_back(slot);
        i = end;
    }
    return found;
}

bool CompiledFilter::should_block(const FilterRequest &request) const
{
    const std::vector<const Slot *> found = slots_for(request);
    if (any_match(important_group, request, found))
        return true;
    if (!any_match(block_group, request, found) || any_match(exception_group, request, found))
        return false;
    if (request.type == filter_type::document || request.context.isEmpty())
        return true;
    // Only exceptions that name pages apply to a page's own address.
    const FilterRequest page = make_filter_request(request.context, filter_type::document, QUrl());
    return !any_match(exception_group, page, slots_for(page));
}

std::size_t CompiledFilter::memory_use() const
{
    std::size_t total = rules_.capacity() * sizeof(Rule) + strings_.capacity() + domains_.capacity() * sizeof(Text)
        + slots_.capacity() * sizeof(Slot) + filed_.capacity() * sizeof(std::uint32_t);
    for (const auto &list : unfiled_)
        total += list.capacity() * sizeof(std::uint32_t);
    return total;
}
