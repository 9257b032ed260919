#pragma once

#include "protection/compiled_filter.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

// The filter lists in use: every "*.txt" in the app data folder's
// "security/filter_lists", then EasyList and EasyPrivacy where the system's
// content-blocker package provides them.

struct FilterListStatus
{
    QString path;
    int rules = 0;    // network rules in force
    int skipped = 0;  // lines the browser cannot act on
    QDateTime read_at;
    QString problem;  // why the list could not be read (whole or in part); empty when fine
};

struct FilterListSet
{
    std::shared_ptr<const CompiledFilter> filter;
    std::vector<FilterListStatus> lists;
    bool from_cache = false;
    bool abandoned = false;  // stopped when asked: holds nothing to use or keep
};

QString filter_lists_folder();
QStringList system_filter_list_paths();
QStringList filter_list_paths();
QString filter_cache_path();

// Reads, parses and compiles the lists, or loads their compiled form from
// `cache_path` when it was made from the same contents by this version of the
// program, and writes it there otherwise. Slow: never on the GUI thread. A
// build that sees `abandon` set stops soon and gives an abandoned set.
FilterListSet load_filter_lists(const QStringList &paths, const QString &cache_path,
                                const std::atomic_bool *abandon = nullptr);
