#pragma once

#include <QString>

// Rows read back from the history database. Times are SQLite's UTC text,
// YYYY-MM-DD HH:MM:SS, exactly as stored.
struct HistoryVisit
{
    QString url;
    QString title;
    QString visit_time;
    int visit_count = 0;
};

struct FrequentSite
{
    QString url;
    QString title;
    int visit_count = 0;
};

struct HistoryMatch
{
    QString url;
    QString title;
    QString visit_time;
};
