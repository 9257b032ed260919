#include "protection/filter_pattern.h"

#include <algorithm>
#include <cctype>


namespace {

constexpr std::ptrdiff_t no_match = -1;

bool is_separator(char c)
{
    return !is_filter_word_char(c) && c != '_' && c != '-' && c != '.' && c != '%';
}

// The length the segment matches at `pos`, or `no_match`. Only the last
// segment's final "^"s may match the end of the address.
std::ptrdiff_t segment_at(std::string_view segment, std::string_view url, std::size_t pos, bool last)
{
    for (std::size_t k = 0; k < segment.size(); ++k) {
        if (pos + k == url.size())
            return last && segment.find_first_not_of('^', k) == std::string_view::npos ? std::ptrdiff_t(k) : no_match;
        const char c = url[pos + k];
        if (segment[k] == '^' ? !is_separator(c) : segment[k] != c)
            return no_match;
    }
    return std::ptrdiff_t(segment.size());
}

// The leftmost place at or after `from` where the segment matches.
std::size_t find_segment(std::string_view segment, std::string_view url, std::size_t from, bool last,
                         std::ptrdiff_t &length)
{
    for (std::size_t pos = from; pos <= url.size(); ++pos) {
        // Addresses are short: a plain loop beats a call to memchr.
        if (!segment.empty() && segment.front() != '^') {
            while (pos < url.size() && url[pos] != segment.front())
                ++pos;
            if (pos == url.size())
                return std::string_view::npos;
        }
        length = segment_at(segment, url, pos, last);
        if (length != no_match)
            return pos;
    }
    return std::string_view::npos;
}

// Matches the segments from `start`; the first one exactly there when
// `anchored`. Taking each later segment at its leftmost place is enough: it
// leaves the most room for the ones after it.
bool match_from(std::string_view pattern, std::string_view url, std::size_t start, bool anchored, bool end_anchor)
{
    std::size_t pos = start;
    bool first = true;
    while (true) {
        const auto star = pattern.find('*');
        const std::string_view segment = pattern.substr(0, star);
        const bool last = star == std::string_view::npos;
        std::ptrdiff_t length = no_match;
        if (first && anchored) {
            length = segment_at(segment, url, pos, last);
            if (length == no_match)
                return false;
        } else if (last && end_anchor) {
            // Ends at the end: the whole segment, or without some of its
            // final "^"s, which the end of the address stands for.
            const std::size_t kept = segment.find_last_not_of('^');
            const std::size_t carets = kept == std::string_view::npos ? segment.size() : segment.size() - 1 - kept;
            for (std::size_t dropped = 0; dropped <= carets; ++dropped) {
                const std::size_t size = segment.size() - dropped;
                if (size <= url.size() && url.size() - size >= pos
                    && segment_at(segment, url, url.size() - size, true) == std::ptrdiff_t(size))
                    return true;
            }
            return false;
        } else {
            pos = find_segment(segment, url, pos, last, length);
            if (pos == std::string_view::npos)
                return false;
        }
        pos += std::size_t(length);
        if (last)
            return !end_anchor || pos == url.size();
        pattern.remove_prefix(star + 1);
        first = false;
    }
}

}  // namespace

bool filter_pattern_matches(std::string_view pattern, bool host_anchor, bool start_anchor, bool end_anchor,
                            std::string_view url, std::size_t host_begin, std::size_t host_end)
{
    if (start_anchor)
        return match_from(pattern, url, 0, true, end_anchor);
    if (!host_anchor)
        return match_from(pattern, url, 0, false, end_anchor);
    if (host_begin >= host_end)
        return false;
    for (std::size_t label = host_begin; label < host_end;) {
        if (match_from(pattern, url, label, true, end_anchor))
            return true;
        while (label < host_end && url[label] != '.')
            ++label;
        ++label;
    }
    return false;
}

std::uint32_t filter_token(std::string_view word)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : word) {
        const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        hash = (hash ^ static_cast<unsigned char>(lower)) * 16777619u;
    }
    return hash ? hash : 1;
}

std::string regex_literal(std::string_view regex)
{
    // Read as a plain run of pieces: an alternation at the top, or anything
    // not understood, gives no piece rather than a wrong one.
    std::string best;
    std::string run;
    const auto end_run = [&] {
        if (run.size() > best.size())
            best = run;
        run.clear();
    };
    int depth = 0;
    for (std::size_t i = 0; i < regex.size(); ++i) {
        const char c = regex[i];
        const char next = i + 1 < regex.size() ? regex[i + 1] : '\0';
        const bool optional = next == '?' || next == '*' || (next == '{' && i + 2 < regex.size() && regex[i + 2] == '0');
        if (c == '(') {
            ++depth;
            end_run();
        } else if (c == ')') {
            depth = std::max(depth - 1, 0);
            end_run();
        } else if (c == '|') {
            if (depth == 0)
                return {};
            end_run();
        } else if (depth > 0) {
            if (c == '\\')
                ++i;
        } else if (c == '[') {
            end_run();
            for (++i; i < regex.size() && regex[i] != ']'; ++i) {
                if (regex[i] == '\\')
                    ++i;
            }
        } else if (c == '{') {
            end_run();
            while (i < regex.size() && regex[i] != '}')
                ++i;
        } else if (c == '\\') {
            const bool literal = next != '\0' && !std::isalnum(static_cast<unsigned char>(next));
            const bool escaped_optional = i + 2 < regex.size() && (regex[i + 2] == '?' || regex[i + 2] == '*');
            if (literal && !escaped_optional)
                run += next;
            else
                end_run();
            ++i;
        } else if (std::string_view("^$.+*?{}").find(c) != std::string_view::npos || optional) {
            end_run();
        } else {
            run += char(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    end_run();
    return best;
}
