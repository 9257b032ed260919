#include "protection/rule_matcher.h"

#include <algorithm>

namespace {

struct Range
{
    std::uint32_t node;
    std::size_t begin;
    std::size_t end;
    int depth;
};

}  // namespace

RuleMatcher::RuleMatcher(std::vector<QString> rules)
    : symbol_of_(0x10000, 0)
{
    rules.erase(std::remove_if(rules.begin(), rules.end(),
                               [](const QString &rule) { return rule.isEmpty(); }),
                rules.end());
    // Plain code-unit order: the trie groups rules by their units.
    std::sort(rules.begin(), rules.end(), [](const QString &a, const QString &b) {
        return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(),
                                            b.utf16(), b.utf16() + b.size());
    });
    rules.erase(std::unique(rules.begin(), rules.end()), rules.end());

    // Symbols ascend with their code units, so children sorted by unit are
    // sorted by symbol too and can be searched by bisection.
    for (const QString &rule : rules) {
        for (const QChar c : rule)
            symbol_of_[c.unicode()] = 1;
    }
    std::uint32_t next_symbol = 1;
    for (std::uint32_t &symbol : symbol_of_) {
        if (symbol != 0)
            symbol = next_symbol++;
    }
    root_children_.assign(next_symbol, absent);
    build_trie(rules);
    link_failures();
}

// Builds the trie breadth first from the sorted rules: the rules below a node
// form one contiguous range, and splitting it by the next code unit gives the
// node's children in one pass, so each node's children get adjacent numbers.
void RuleMatcher::build_trie(const std::vector<QString> &rules)
{
    nodes_.emplace_back();
    std::vector<Range> level{{0, 0, rules.size(), 0}};
    while (!level.empty()) {
        std::vector<Range> next_level;
        for (const Range &range : level) {
            std::size_t i = range.begin;
            while (i < range.end && rules[i].size() == range.depth) {
                nodes_[range.node].ends_rule = true;
                ++i;
            }
            nodes_[range.node].first_child = static_cast<std::uint32_t>(nodes_.size());
            while (i < range.end) {
                const QChar unit = rules[i].at(range.depth);
                std::size_t j = i + 1;
                while (j < range.end && rules[j].at(range.depth) == unit)
                    ++j;
                Node child;
                child.symbol = symbol_of_[unit.unicode()];
                const auto id = static_cast<std::uint32_t>(nodes_.size());
                nodes_.push_back(child);
                ++nodes_[range.node].child_count;
                next_level.push_back({id, i, j, range.depth + 1});
                i = j;
            }
        }
        level.swap(next_level);
    }
    const Node &root = nodes_[0];
    for (std::uint32_t c = root.first_child; c < root.first_child + root.child_count; ++c)
        root_children_[nodes_[c].symbol] = c;
}

// Node numbers are breadth first, so every fail target is final before it is read.
void RuleMatcher::link_failures()
{
    for (std::uint32_t parent = 0; parent < nodes_.size(); ++parent) {
        const Node p = nodes_[parent];
        for (std::uint32_t c = p.first_child; c < p.first_child + p.child_count; ++c) {
            Node &node = nodes_[c];
            node.fail = parent == 0 ? 0 : step(p.fail, node.symbol);
            node.ends_rule = node.ends_rule || nodes_[node.fail].ends_rule;
        }
    }
}

std::uint32_t RuleMatcher::child(std::uint32_t node, std::uint32_t symbol) const
{
    if (node == 0)
        return root_children_[symbol];
    const Node &n = nodes_[node];
    const Node *first = nodes_.data() + n.first_child;
    const Node *last = first + n.child_count;
    const Node *found = std::lower_bound(first, last, symbol,
                                         [](const Node &x, std::uint32_t s) { return x.symbol < s; });
    return found != last && found->symbol == symbol
               ? static_cast<std::uint32_t>(found - nodes_.data())
               : absent;
}

std::uint32_t RuleMatcher::step(std::uint32_t node, std::uint32_t symbol) const
{
    for (;;) {
        const std::uint32_t next = child(node, symbol);
        if (next != absent || node == 0)
            return next;
        node = nodes_[node].fail;
    }
}

bool RuleMatcher::matches(QStringView text) const
{
    if (nodes_.size() <= 1)
        return false;
    std::uint32_t node = 0;
    for (const QChar c : text) {
        const std::uint32_t symbol = symbol_of_[c.unicode()];
        node = symbol == 0 ? 0 : step(node, symbol);
        if (nodes_[node].ends_rule)
            return true;
    }
    return false;
}
