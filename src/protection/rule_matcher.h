#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

// Answers whether any of a fixed set of rules occurs in a text, comparing
// UTF-16 code units exactly. An Aho-Corasick automaton over the rules makes
// the cost of a question depend on the length of the text, not on the number
// of rules, which matters because every request of every page asks.
class RuleMatcher
{
public:
    RuleMatcher() = default;
    explicit RuleMatcher(std::vector<QString> rules);

    bool matches(QStringView text) const;

private:
    static constexpr std::uint32_t no_row = 0xFFFFFFFF;

    struct Node
    {
        std::uint32_t first_edge = 0;  // edges are contiguous, sorted by symbol
        std::uint32_t edge_count = 0;
        std::uint32_t fail = 0;
        std::uint32_t row = no_row;  // its full transition row, for busy nodes
        bool ends_rule = false;      // a rule ends here or at a node on the fail chain
    };
    struct Edge
    {
        std::uint32_t symbol;
        std::uint32_t target;
    };

    void number_symbols(const std::vector<QString> &rules);
    void build_trie(const std::vector<QString> &rules);
    void add_chain(const QString &rule, int depth, std::uint32_t node);
    void link_failures();
    void fill_row(std::uint32_t node);
    std::uint32_t child(std::uint32_t node, std::uint32_t symbol) const;
    std::uint32_t step(std::uint32_t node, std::uint32_t symbol) const;

    // Code units that occur in no rule map to 0 and send the automaton home.
    std::vector<std::uint32_t> symbol_of_;
    std::vector<Node> nodes_;
    std::vector<Edge> edges_;
    // Rows of `symbol_count_` entries: the node reached from a busy node on
    // each symbol, failure links already followed. The root always has one.
    std::vector<std::uint32_t> rows_;
    std::uint32_t symbol_count_ = 0;
};
