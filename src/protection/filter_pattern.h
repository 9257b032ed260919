#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Whether a rule's pattern (without anchors, in the case it is to match in)
// matches an address. `*` stands for any text, `^` for one separator (any
// character but a letter, a digit or one of "_-.%") or the end of the
// address; `host_anchor` makes the pattern start at the host or at one of its
// labels, `start_anchor` at the start of the address, `end_anchor` end at its end.
bool filter_pattern_matches(std::string_view pattern, bool host_anchor, bool start_anchor, bool end_anchor,
                            std::string_view url, std::size_t host_begin, std::size_t host_end);

// The whole words of an address or a pattern are its runs of ASCII letters
// and digits; this is the number a word is filed under (never 0).
std::uint32_t filter_token(std::string_view word);

inline bool is_filter_word_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

// A piece of text that every address a regular expression matches holds
// (lower case, as the expression is read without regard to case), so the
// expression need only run where the piece is found; empty when none can be
// told without doubt.
std::string regex_literal(std::string_view regex);
