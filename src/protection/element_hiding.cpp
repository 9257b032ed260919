/*
 * Compiles element hiding rules into numbered selectors and a sorted table of sites, and makes
 * style sheets for a host from them. A site's entries are selector numbers, with exception_bit set
 * where the site excepts the selector. Selectors that hide everywhere are also joined into one
 * generic sheet, which can serve any host that excepts none of them. style_for collects the
 * entries of the host and its parents, takes out the exceptions, and builds a trimmed generic
 * sheet only where the shared one does not fit.
 */
#include "protection/element_hiding.h"

#include "protection/public_suffixes.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

ElementHiding::ElementHiding(const std::vector<HidingRule> &rules)
{
    // "#@#.ad" without a site takes the selector out everywhere.
    std::unordered_set<std::string> nowhere;
    // A pass of its own, since the exception may come later in the list than the rules it cancels.
    for (const HidingRule &rule : rules) {
        if (rule.exception && rule.include_domains.empty() && rule.exclude_domains.empty())
            nowhere.insert(rule.selector);
    }
    std::unordered_map<std::string, std::uint32_t> index;
    const auto selector_of = [&](const std::string &selector) {
        // A selector gets its number when first seen, and later rules reuse it. The number indexes
        // both selectors_ and is_generic_, which must therefore grow together.
        const auto [at, added] = index.emplace(selector, std::uint32_t(selectors_.size()));
        if (added) {
            selectors_.push_back({std::uint32_t(strings_.size()), std::uint32_t(selector.size())});
            is_generic_.push_back(0);
            strings_ += selector;
        }
        return at->second;
    };
    // The map's order makes sites_ sorted by name, which find_site needs for its binary search.
    // The set drops repeated entries of a site.
    std::map<std::string, std::set<std::uint32_t>> by_site;
    for (const HidingRule &rule : rules) {
        if (nowhere.count(rule.selector))
            continue;
        // What gets this far names only excluded sites, as exceptions without any site were
        // handled by the test above.
        if (rule.exception && rule.include_domains.empty())
            continue;
        const std::uint32_t selector = selector_of(rule.selector);
        // "~a.com##.ad" hides everywhere but on a.com: a generic selector
        // that a.com excepts.
        if (!rule.exception && rule.include_domains.empty())
            is_generic_[selector] = 1;
        for (const std::string &site : rule.include_domains)
            by_site[site].insert(rule.exception ? selector | exception_bit : selector);
        for (const std::string &site : rule.exclude_domains)
            by_site[site].insert(selector | exception_bit);
    }
    for (const auto &[name, entries] : by_site) {
        // The site is written before its entries are added, so entries_.size() is still the
        // position of its first one.
        sites_.push_back({{std::uint32_t(strings_.size()), std::uint32_t(name.size())}, std::uint32_t(entries_.size()),
                          std::uint32_t(entries.size())});
        strings_ += name;
        entries_.insert(entries_.end(), entries.begin(), entries.end());
    }
    make_generic_sheet();
}

void ElementHiding::append_rule(std::string &sheet, std::uint32_t selector) const
{
    // One rule per selector and not a joined list: in CSS one invalid selector makes the whole
    // list void, while here it costs only its own line.
    sheet += text(selectors_[selector]);
    sheet += "{display:none!important}\n";
}

void ElementHiding::make_generic_sheet()
{
    // Needed again after loading, as the sheet is derived and not stored.
    generic_sheet_.clear();
    for (std::uint32_t i = 0; i < selectors_.size(); ++i) {
        if (is_generic_[i])
            append_rule(generic_sheet_, i);
    }
}

const ElementHiding::Site *ElementHiding::find_site(std::string_view name) const
{
    // Finds the first name not less than the key, which may be a different name or the end, hence
    // the comparison afterwards.
    const auto at = std::lower_bound(sites_.begin(), sites_.end(), name,
                                     [this](const Site &site, std::string_view key) { return text(site.name) < key; });
    return at != sites_.end() && text(at->name) == name ? &*at : nullptr;
}

void ElementHiding::collect(std::string_view name, std::vector<std::uint32_t> &hide,
                            std::vector<std::uint32_t> &except) const
{
    if (const Site *site = find_site(name)) {
        // The bit decides the list and is then cleared, so both lists hold plain selector numbers.
        for (std::uint32_t i = site->first; i < site->first + site->count; ++i)
            (entries_[i] & exception_bit ? except : hide).push_back(entries_[i] & ~exception_bit);
    }
}

HidingStyle ElementHiding::style_for(std::string_view host, bool generic_allowed) const
{
    thread_local std::vector<std::uint32_t> hide;
    thread_local std::vector<std::uint32_t> except;
    thread_local std::string entity;
    // The buffers live on between calls in a thread to save allocations, so they must be emptied
    // first.
    hide.clear();
    except.clear();
    // "name.*" stands for the name under the host's public suffix.
    const std::string_view domain = registrable_domain(host);
    const auto dot = domain.find('.');
    const std::string_view suffix = dot == std::string_view::npos ? std::string_view() : domain.substr(dot + 1);
    for (std::string_view name = host; !name.empty();) {
        collect(name, hide, except);
        if (!suffix.empty() && name.size() > suffix.size() + 1 && name.substr(name.size() - suffix.size()) == suffix
            && name[name.size() - suffix.size() - 1] == '.') {
            entity.assign(name.substr(0, name.size() - suffix.size()));
            entity += '*';
            collect(entity, hide, except);
        }
        const auto next = name.find('.');
        name = next == std::string_view::npos ? std::string_view() : name.substr(next + 1);
    }
    std::sort(hide.begin(), hide.end());
    hide.erase(std::unique(hide.begin(), hide.end()), hide.end());
    std::sort(except.begin(), except.end());
    // Needs `except` sorted; repeats in it do no harm.
    const auto excepted = [](std::uint32_t selector) { return std::binary_search(except.begin(), except.end(), selector); };

    HidingStyle style;
    for (const std::uint32_t selector : hide) {
        // An exception wins at whatever level it was found, so one on a.com also cancels a
        // selector listed for b.a.com. A selector that is generic as well is left to the generic
        // sheet, unless generic hiding is off; then the site's own listing still hides it.
        if (!excepted(selector) && !(generic_allowed && is_generic_[selector]))
            append_rule(style.site_sheet, selector);
    }
    if (!generic_allowed)
        return style;
    const bool trimmed = std::any_of(except.begin(), except.end(), [this](std::uint32_t s) { return is_generic_[s]; });
    // The shared sheet fits when no generic selector is excepted. Otherwise the style carries its
    // own copy without the excepted ones.
    style.generic = !trimmed;
    if (trimmed) {
        for (std::uint32_t i = 0; i < selectors_.size(); ++i) {
            if (is_generic_[i] && !excepted(i))
                append_rule(style.generic_sheet, i);
        }
    }
    return style;
}

bool ElementHiding::consistent() const
{
    // Compares by subtraction, so a large offset and length cannot wrap round and pass.
    const auto inside = [this](Text where) {
        return where.offset <= strings_.size() && where.length <= strings_.size() - where.offset;
    };
    if (is_generic_.size() != selectors_.size() || !std::all_of(selectors_.begin(), selectors_.end(), inside))
        return false;
    for (std::size_t i = 0; i < sites_.size(); ++i) {
        const Site &site = sites_[i];
        // The name's bounds are tested before its text is read; the one before it passed in the
        // previous round. Names must rise strictly, which also rules out duplicates, or find_site
        // could miss a site.
        if (!inside(site.name) || site.first > entries_.size() || site.count > entries_.size() - site.first
            || (i > 0 && !(text(sites_[i - 1].name) < text(site.name))))
            return false;
    }
    // The bit is masked off as in collect, so what is checked is the number later used as an
    // index.
    return std::all_of(entries_.begin(), entries_.end(),
                       [this](std::uint32_t entry) { return (entry & ~exception_bit) < selectors_.size(); });
}

std::size_t ElementHiding::memory_use() const
{
    // The generic sheet counts as well, though it is derived from the other arrays.
    return strings_.capacity() + selectors_.capacity() * sizeof(Text) + is_generic_.capacity()
        + sites_.capacity() * sizeof(Site) + entries_.capacity() * sizeof(std::uint32_t) + generic_sheet_.capacity();
}
