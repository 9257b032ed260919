#pragma once

#include "protection/element_hiding.h"
#include "protection/filter_request.h"
#include "protection/filter_syntax.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace re2 {
class RE2;
}

// The network rules of every filter list in one flat, read-only form that
// answers a request in well under a microsecond: each rule is filed under one
// whole word ("token") of its pattern that any address it matches must
// contain, so a request looks only at the rules filed under its own words.
// The flat form is also what is cached on disk, so a later start loads it
// without parsing text. Immutable once made; safe to share between threads.
class CompiledFilter
{
public:
    CompiledFilter() = default;
    explicit CompiledFilter(const std::vector<FilterRule> &rules, const std::vector<HidingRule> &hiding = {});

    // Blocked when a blocking rule matches and no exception does, or when an
    // `important` rule matches. An exception for the page as a whole (a
    // `document` exception on the page's address) lets all its requests through.
    bool should_block(const FilterRequest &request) const;

    // The query parameters "$removeparam" rules take off the request's
    // address, as the rules write them (see `FilterRule::param`), each once.
    std::vector<std::string> params_to_remove(const FilterRequest &request) const;
    bool has_param_rules() const { return has_param_rules_; }

    // What the frames of the page at `page` (showing `frame_host`) hide:
    // nothing when the page is excepted as a whole or from element hiding.
    HidingStyle hiding_style(const QUrl &page, std::string_view frame_host) const;
    const ElementHiding &element_hiding() const { return hiding_; }

    std::size_t rule_count() const { return rules_.size(); }
    std::size_t memory_use() const;

    QByteArray serialize() const;
    static std::optional<CompiledFilter> deserialize(const char *data, std::size_t size);

private:
    enum Group : std::uint8_t {
        important_group,
        block_group,
        exception_group,
        removeparam_group,
        removeparam_exception_group,
        hiding_exception_group,  // "$elemhide" and "$generichide", asked only for pages
        group_count
    };
    enum Flag : std::uint8_t {
        host_anchor = 1,
        start_anchor = 2,
        end_anchor = 4,
        match_case = 8,
        regex = 16,        // the pattern is a regular expression; `extra` its literal
        entity_sites = 32,  // some of its sites are "name.*"
    };
    struct Rule
    {
        std::uint32_t pattern_offset;
        std::uint32_t pattern_length;
        std::uint32_t domains_offset;  // into `domains_`: includes, then excludes
        std::uint16_t include_count;
        std::uint16_t exclude_count;
        std::uint32_t types;
        std::uint32_t token;  // 0: filed with the rules every request looks at
        std::uint32_t extra_offset;  // the parameter of "$removeparam", or a regex's literal
        std::uint32_t extra_length;
        std::uint8_t flags;
        std::uint8_t party;
        std::uint8_t group;
        std::uint8_t unused = 0;
    };
    struct Text
    {
        std::uint32_t offset;
        std::uint32_t length;
    };
    // Open addressing over tokens; the rules of a token lie in `rules_` from
    // `begin` to `ends[group_count - 1]`, group by group.
    struct Slot
    {
        std::uint32_t token = 0;
        std::uint32_t begin = 0;
        std::uint32_t ends[group_count] = {};
    };

    // False when the rules are not in token and group order.
    bool build_index();
    const Slot *find(std::uint32_t token) const;
    // The slots of the request's words, each once.
    void find_all(const FilterRequest &request, std::vector<const Slot *> &found) const;
    bool any_match(Group group, const FilterRequest &request, const std::vector<const Slot *> &found) const;
    // Calls `each` with every rule of the group that applies.
    template <typename Each>
    void each_match(Group group, const FilterRequest &request, const std::vector<const Slot *> &found, Each each) const;
    bool page_excepted(const QUrl &page) const;
    bool page_excepted_from(const QUrl &page, std::uint32_t type) const;
    bool applies(const Rule &rule, const FilterRequest &request) const;
    bool applies_on(const Rule &rule, const FilterRequest &request) const;
    bool pattern_matches(const Rule &rule, const FilterRequest &request) const;
    std::string_view text(Text where) const;
    // False when a regular expression no longer compiles (a damaged cache).
    bool compile_regexes();

    std::vector<Rule> rules_;
    std::string strings_;
    std::vector<Text> domains_;
    std::vector<Slot> slots_;
    Slot unfiled_;  // the rules without a token, which every request looks at
    // One bit per token hash (of 2^20): most words of an address are filed
    // under no rule, and this answers so without touching the slots.
    static constexpr std::uint32_t word_mask = (1u << 14) - 1;
    std::vector<std::uint64_t> words_present_;
    // The compiled regular expressions, by where their source lies in `strings_`.
    std::unordered_map<std::uint32_t, std::shared_ptr<const re2::RE2>> regexes_;
    ElementHiding hiding_;
    bool has_param_rules_ = false;
    // Tells filters apart in the answers kept between requests.
    std::uint64_t id_ = 0;
};
