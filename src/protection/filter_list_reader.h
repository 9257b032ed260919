#pragma once

#include "protection/filter_lists.h"
#include "protection/list_file.h"

#include <QByteArray>
#include <QString>

#include <vector>

#include <QFile>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

// One list file's bytes, at most `list_byte_limit` of them. They are
// the file's own pages, mapped, where the system allows: a list is read
// twice (once for its fingerprint), and copying it would cost more than
// reading it.
struct ListText
{
    QString path;
    QByteArray bytes;
    QString problem;
    std::shared_ptr<QFile> mapped;  // keeps `bytes` valid
};

ListText read_list_text(const QString &path);

// The rules of the lists read so far.
struct ParsedLists
{
    std::vector<FilterRule> rules;
    std::vector<std::string_view> sources;  // each rule's line, in the list's text
    std::vector<HidingRule> hiding;
    std::unordered_set<std::string> disabled;  // by "$badfilter", as `badfilter_key` gives them

    // Takes out the rules that a "$badfilter" line of any list turns off.
    void drop_disabled();
};

// Adds the list's rules to `into`. Lines too long, not valid UTF-8 or
// holding control characters are skipped like rules the browser cannot act
// on; the lines around them still count. Lines under an "!#if" meant for
// other programs are passed over. Stops early, with what it read so far,
// once `abandon` is set.
FilterListStatus parse_list_text(const ListText &text, ParsedLists &into, const std::atomic_bool *abandon = nullptr);
