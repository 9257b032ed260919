#pragma once

#include <QString>

struct ImportCounts
{
    bool bookmarks = false;  // whether bookmarks were asked for
    int bookmarks_found = 0;
    int bookmarks_added = 0;
    bool history = false;
    int history_found = 0;
    int history_added = 0;
    int skipped = 0;
};

// What an import did, in a line per kind: what was new, what was here
// already, and what was left out.
QString import_summary(const ImportCounts &counts);
