/*
 * Turns a list file into rules in two steps: read_list_text gets at the bytes, and parse_list_text
 * splits them into lines and sorts what each line means into a ParsedLists. Several lists may be
 * parsed into the same ParsedLists, and drop_disabled then removes rules across all of them. The
 * rules' source lines are views into the bytes, so each ListText must outlive the use of
 * `sources`.
 */
#include "protection/filter_list_reader.h"

#include <QFile>

#include <algorithm>

namespace {

// Checks the form of each sequence: the lead byte gives its length, and the bytes after it must be
// continuations. 0xE2 shifted right by four is 0xE, so two continuations must follow; a lone 0x80
// fits no lead pattern, gets length 0 and fails.
bool is_valid_utf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

bool is_readable_line(std::string_view line)
{
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F)
            return false;
    }
    return is_valid_utf8(line);
}

// The "!#if", "!#else" and "!#endif" lines of a list, which may nest.
class ListConditions
{
public:
    void follow(std::string_view line)
    {
        if (line.substr(0, 5) == "!#if ") {
            // A block inside an unread block stays unread whatever its own condition says.
            held_.push_back(hold() && filter_condition_holds(line.substr(5)));
            own_.push_back(filter_condition_holds(line.substr(5)));
        } else if (line.substr(0, 6) == "!#else" && !held_.empty()) {
            // The block's own condition is needed here, since an unread block may be unread only
            // because of the one around it. With an unread outer block and a false inner
            // condition, the inner "!#else" is still not read.
            held_.back() = !own_.back() && (held_.size() == 1 || held_[held_.size() - 2]);
        } else if (line.substr(0, 7) == "!#endif" && !held_.empty()) {
            held_.pop_back();
            own_.pop_back();
        }
    }
    bool hold() const { return held_.empty() || held_.back(); }

private:
    std::vector<bool> held_;  // whether the lines at each depth are read
    std::vector<bool> own_;   // each block's own condition
};

}  // namespace

ListText read_list_text(const QString &path)
{
    ListText text;
    text.path = path;
    auto opened = std::make_shared<QFile>(path);
    QFile &file = *opened;
    if (!file.open(QIODevice::ReadOnly)) {
        text.problem = QObject::tr("cannot be read: %1").arg(file.errorString());
        return text;
    }
    // An empty file is not mapped but read, which gives empty bytes and no problem. When a longer
    // file has no line break within the limit, both searches below give -1 and the cut leaves
    // nothing.
    const qint64 size = std::min(file.size(), list_byte_limit);
    if (uchar *pages = size > 0 ? file.map(0, size) : nullptr) {
        text.bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(pages), int(size));
        // The bytes only point at the mapped pages, which go when the QFile does.
        text.mapped = opened;
    } else {
        text.bytes = file.read(list_byte_limit);
    }
    // The line the limit cuts is not a line of the list.
    if (file.size() > list_byte_limit)
        text.bytes.truncate(std::max(text.bytes.lastIndexOf('\n'), text.bytes.lastIndexOf('\r')) + 1);
    if (file.error() != QFileDevice::NoError)
        text.problem = QObject::tr("cannot be read to the end: %1").arg(file.errorString());
    else if (file.size() > list_byte_limit)
        text.problem = list_cut_problem(file.size());
    return text;
}

// Closes the gaps in place, keeping `rules` and `sources` in step by index. With A, B, C and B
// disabled, C moves to index 1 and both vectors shrink to 2. Call it after the last list is
// parsed, or a later "$badfilter" is missed.
void ParsedLists::drop_disabled()
{
    if (disabled.empty())
        return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (disabled.count(badfilter_key(sources[i])))
            continue;
        if (kept != i) {
            rules[kept] = std::move(rules[i]);
            sources[kept] = sources[i];
        }
        ++kept;
    }
    rules.resize(kept);
    sources.resize(kept);
}

FilterListStatus parse_list_text(const ListText &text, ParsedLists &into, const std::atomic_bool *abandon)
{
    FilterListStatus status;
    status.path = text.path;
    status.problem = text.problem;
    status.read_at = QDateTime::currentDateTime();
    const std::string_view bytes(text.bytes.constData(), std::size_t(text.bytes.size()));
    int long_lines = 0;
    int unreadable_lines = 0;
    ListConditions conditions;
    std::size_t lines = 0;
    for (std::size_t start = 0; start < bytes.size();) {
        // The flag is looked at once in 4096 lines, to keep the loop cheap. Relaxed order is
        // enough, as no other data is read on the strength of it.
        if (abandon && ++lines % 4096 == 0 && abandon->load(std::memory_order_relaxed))
            break;
        // Either character ends a line, so "a\r\nb" gives "a", an empty line and "b".
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        // Followed even inside an unread block, or its "!#endif" would never be seen. Other "!#"
        // lines end here too, without being counted.
        if (line.substr(0, 2) == "!#") {
            conditions.follow(line);
            continue;
        }
        if (!conditions.hold())
            continue;
        // Tested before the line's bytes are looked at, so an overlong line costs no further scan.
        if (line.size() > std::size_t(list_line_byte_limit)) {
            ++long_lines;
            ++status.skipped;
            continue;
        }
        if (!is_readable_line(line)) {
            ++unreadable_lines;
            ++status.skipped;
            continue;
        }
        ParsedFilterLine parsed = parse_filter_line(line);
        switch (parsed.kind) {
        case ParsedFilterLine::Kind::rule:
            into.rules.push_back(std::move(parsed.rule));
            into.sources.push_back(line);
            ++status.rules;
            break;
        case ParsedFilterLine::Kind::hiding:
            into.hiding.push_back(std::move(parsed.hiding));
            ++status.rules;
            break;
        case ParsedFilterLine::Kind::disabling:
            into.disabled.insert(std::move(parsed.disables));
            ++status.rules;
            break;
        case ParsedFilterLine::Kind::skipped:
            ++status.skipped;
            break;
        case ParsedFilterLine::Kind::nothing:
            break;
        }
    }
    // Joins the reading problem, if there was one, with what parsing found, so one text reports
    // both.
    QStringList problems;
    if (!status.problem.isEmpty())
        problems << status.problem;
    if (long_lines)
        problems << QObject::tr("%1 longer than 64 KiB skipped").arg(line_count(long_lines));
    if (unreadable_lines)
        problems << QObject::tr("%1 of binary or invalid text skipped").arg(line_count(unreadable_lines));
    status.problem = problems.join(QStringLiteral("; "));
    return status;
}
