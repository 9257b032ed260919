#pragma once

#include "protection/filter_lists.h"
#include "protection/list_file.h"

#include <QByteArray>
#include <QString>

#include <vector>

#include <QFile>

#include <atomic>
#include <memory>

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

// Adds the list's network rules to `rules`. Lines too long, not valid UTF-8
// or holding control characters are skipped like rules the browser cannot
// act on; the lines around them still count.
// Stops early, with what it read so far, once `abandon` is set.
FilterListStatus parse_list_text(const ListText &text, std::vector<FilterRule> &rules,
                                 const std::atomic_bool *abandon = nullptr);
