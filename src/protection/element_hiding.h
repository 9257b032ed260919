#pragma once

#include "protection/filter_syntax.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a frame of a site hides, as style sheets (one rule per selector, so a
// selector the engine does not know costs only itself).
struct HidingStyle
{
    // The sheet of the selectors that name no site applies as it is.
    bool generic = false;
    // In its place when the site excepts some of those selectors.
    std::string generic_sheet;
    // The selectors written for the site.
    std::string site_sheet;
};

// The element-hiding rules of every filter list, indexed by the sites they
// name, in a flat form that is cached with the network rules. Immutable once
// made; safe to share between threads.
class ElementHiding
{
public:
    ElementHiding() = default;
    explicit ElementHiding(const std::vector<HidingRule> &rules);

    // For a lower-case ASCII host; `generic_allowed` false leaves out the
    // selectors that name no site (the page's "$generichide" exception).
    HidingStyle style_for(std::string_view host, bool generic_allowed) const;
    // Every selector that names no site, one rule each.
    const std::string &generic_sheet() const { return generic_sheet_; }

    std::size_t selector_count() const { return selectors_.size(); }
    std::size_t memory_use() const;

private:
    friend class CompiledFilter;  // keeps the arrays in the cached form

    struct Text
    {
        std::uint32_t offset;
        std::uint32_t length;
    };
    // The selectors a site names lie in `entries_` from `first`, `count` of
    // them; the top bit of an entry marks an exception.
    struct Site
    {
        Text name;
        std::uint32_t first;
        std::uint32_t count;
    };
    static constexpr std::uint32_t exception_bit = 0x80000000u;

    std::string_view text(Text where) const { return std::string_view(strings_).substr(where.offset, where.length); }
    const Site *find_site(std::string_view name) const;
    // Appends the entries of `name` and of its entity form to `hide` and `except`.
    void collect(std::string_view name, std::vector<std::uint32_t> &hide, std::vector<std::uint32_t> &except) const;
    void append_rule(std::string &sheet, std::uint32_t selector) const;
    void make_generic_sheet();
    // False when an array points outside another (a damaged cache).
    bool consistent() const;

    std::string strings_;
    std::vector<Text> selectors_;
    std::vector<std::uint8_t> is_generic_;  // by selector
    std::vector<Site> sites_;               // sorted by name
    std::vector<std::uint32_t> entries_;
    std::string generic_sheet_;  // made from the arrays, not kept on disk
};
