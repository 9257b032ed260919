#include "protection/rule_matcher.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr std::uint32_t root = 0;
// Nodes with at least this many edges get a full transition row, within a
// memory bound; the top of the trie, where the automaton spends most of its
// time, is where such nodes are.
constexpr std::uint32_t busy_edges = 4;
constexpr std::size_t row_memory_limit = 16 * 1024 * 1024;

// The rules below one trie node, all sharing their first `depth` units.
struct Range
{
    std::uint32_t node;
    std::size_t begin;
    std::size_t end;
    int depth;
};

}  // namespace

RuleMatcher::RuleMatcher(std::vector<QString> rules)
{
    // An empty rule would occur in every text; none is ever read from a list.
    rules.erase(std::remove_if(rules.begin(), rules.end(),
                               [](const QString &rule) { return rule.isEmpty(); }),
                rules.end());
    number_symbols(rules);
    build_trie(rules);
    link_failures();
}

// Symbols ascend with their code units, so edges sorted by unit are sorted by
// symbol too and can be searched by bisection.
void RuleMatcher::number_symbols(const std::vector<QString> &rules)
{
    symbol_of_.assign(0x10000, 0);
    for (const QString &rule : rules) {
        for (const QChar c : rule)
            symbol_of_[c.unicode()] = 1;
    }
    std::uint32_t next_symbol = 1;
    for (std::uint32_t &symbol : symbol_of_) {
        if (symbol != 0)
            symbol = next_symbol++;
    }
    symbol_count_ = next_symbol;
}

// Builds the trie depth first: the rules below a node are one range of
// `order`, and sorting that range by the unit at the node's depth groups it
// into the node's children. The part of a rule that it shares with no other
// rule is laid out as a chain of adjacent nodes, so following a rule down the
// trie mostly walks forward through memory.
void RuleMatcher::build_trie(const std::vector<QString> &rules)
{
    std::size_t units = 0;
    for (const QString &rule : rules)
        units += std::size_t(rule.size());
    nodes_.reserve(units + 1);
    edges_.reserve(units);

    std::vector<std::uint32_t> order(rules.size());
    std::iota(order.begin(), order.end(), 0);
    const auto unit_at = [&rules](std::uint32_t rule, int depth) -> int {
        return rules[rule].size() == depth ? -1 : rules[rule].at(depth).unicode();
    };

    nodes_.emplace_back();
    std::vector<Range> pending{{root, 0, order.size(), 0}};
    std::vector<Range> children;
    std::vector<std::pair<int, std::uint32_t>> keyed;
    while (!pending.empty()) {
        const Range range = pending.back();
        pending.pop_back();
        if (range.end - range.begin == 1) {
            add_chain(rules[order[range.begin]], range.depth, range.node);
            continue;
        }
        // Each rule's unit is read once, then only the keyed pairs are sorted.
        keyed.clear();
        for (std::size_t k = range.begin; k < range.end; ++k)
            keyed.emplace_back(unit_at(order[k], range.depth), order[k]);
        std::sort(keyed.begin(), keyed.end());
        for (std::size_t k = range.begin; k < range.end; ++k)
            order[k] = keyed[k - range.begin].second;

        std::size_t i = range.begin;
        while (i < range.end && unit_at(order[i], range.depth) < 0) {
            nodes_[range.node].ends_rule = true;
            ++i;
        }
        nodes_[range.node].first_edge = std::uint32_t(edges_.size());
        children.clear();
        while (i < range.end) {
            const int unit = unit_at(order[i], range.depth);
            std::size_t j = i + 1;
            while (j < range.end && unit_at(order[j], range.depth) == unit)
                ++j;
            const auto child_node = std::uint32_t(nodes_.size() + children.size());
            edges_.push_back({symbol_of_[std::size_t(unit)], child_node});
            children.push_back({child_node, i, j, range.depth + 1});
            i = j;
        }
        nodes_[range.node].edge_count = std::uint32_t(children.size());
        // The children are numbered now, in order, so every edge target is
        // known when it is written; their subtrees are numbered after them.
        nodes_.resize(nodes_.size() + children.size());
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

// The rest of a rule that no other rule shares: one node after the other.
void RuleMatcher::add_chain(const QString &rule, int depth, std::uint32_t node)
{
    for (; depth < rule.size(); ++depth) {
        const auto next = std::uint32_t(nodes_.size());
        nodes_[node].first_edge = std::uint32_t(edges_.size());
        nodes_[node].edge_count = 1;
        edges_.push_back({symbol_of_[rule.at(depth).unicode()], next});
        nodes_.emplace_back();
        node = next;
    }
    nodes_[node].ends_rule = true;
}

// Breadth first, so every fail target, and its row, is final before a deeper
// node reads it.
void RuleMatcher::link_failures()
{
    const std::size_t row_limit = row_memory_limit / (symbol_count_ * sizeof(std::uint32_t));
    std::vector<std::uint32_t> queue{root};
    queue.reserve(nodes_.size());
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const std::uint32_t parent = queue[next];
        if (parent == root || (nodes_[parent].edge_count >= busy_edges
                               && rows_.size() / symbol_count_ < row_limit))
            fill_row(parent);
        const Node p = nodes_[parent];
        for (std::uint32_t e = p.first_edge; e < p.first_edge + p.edge_count; ++e) {
            Node &node = nodes_[edges_[e].target];
            node.fail = parent == root ? root : step(p.fail, edges_[e].symbol);
            node.ends_rule = node.ends_rule || nodes_[node.fail].ends_rule;
            queue.push_back(edges_[e].target);
        }
    }
}

void RuleMatcher::fill_row(std::uint32_t node)
{
    const auto row_start = rows_.size();
    rows_.resize(row_start + symbol_count_);
    for (std::uint32_t symbol = 0; symbol < symbol_count_; ++symbol) {
        const std::uint32_t next = child(node, symbol);
        rows_[row_start + symbol] = next != root || node == root ? next : step(nodes_[node].fail, symbol);
    }
    nodes_[node].row = std::uint32_t(row_start);
}

std::uint32_t RuleMatcher::child(std::uint32_t node, std::uint32_t symbol) const
{
    const Node &n = nodes_[node];
    const Edge *first = edges_.data() + n.first_edge;
    const Edge *last = first + n.edge_count;
    const Edge *found = std::lower_bound(first, last, symbol,
                                         [](const Edge &edge, std::uint32_t s) { return edge.symbol < s; });
    return found != last && found->symbol == symbol ? found->target : root;
}

std::uint32_t RuleMatcher::step(std::uint32_t node, std::uint32_t symbol) const
{
    for (;;) {
        const Node &n = nodes_[node];
        if (n.row != no_row)
            return rows_[n.row + symbol];
        const std::uint32_t next = child(node, symbol);
        if (next != root)
            return next;
        node = n.fail;
    }
}

bool RuleMatcher::matches(QStringView text) const
{
    if (nodes_.size() <= 1)
        return false;
    std::uint32_t node = root;
    for (const QChar c : text) {
        const std::uint32_t symbol = symbol_of_[c.unicode()];
        node = symbol == 0 ? root : step(node, symbol);
        if (nodes_[node].ends_rule)
            return true;
    }
    return false;
}
