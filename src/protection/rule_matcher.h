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
    struct Node
    {
        std::uint32_t symbol = 0;       // the symbol on the edge into this node
        std::uint32_t first_child = 0;  // children are contiguous, sorted by symbol
        std::uint32_t child_count = 0;
        std::uint32_t fail = 0;
        bool ends_rule = false;  // a rule ends here or at a node on the fail chain
    };

    std::uint32_t child(std::uint32_t node, std::uint32_t symbol) const;
    std::uint32_t step(std::uint32_t node, std::uint32_t symbol) const;
    void build_trie(const std::vector<QString> &rules);
    void link_failures();

    // Code units that occur in no rule map to 0 and send the automaton home.
    std::vector<std::uint32_t> symbol_of_;
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> root_children_;  // dense: symbol -> child, 0 if none
    static constexpr std::uint32_t absent = 0;
};
