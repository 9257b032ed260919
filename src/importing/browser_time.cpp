/*
 * Converts the integer times of browsers and bookmark files to UTC, with an invalid QDateTime for
 * an unknown time, and formats times for the history.
 */
#include "importing/browser_time.h"

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr qint64 windows_to_unix_seconds = 11644473600LL;

}  // namespace

QDateTime from_unix_microseconds(qint64 value)
{
    if (value <= 0)
        return {};
    return QDateTime::fromMSecsSinceEpoch(value / 1000, Qt::UTC);
}

QDateTime from_windows_microseconds(qint64 value)
{
    // A zero turns negative here and so comes out invalid, as does a time up to the start of 1970.
    return from_unix_microseconds(value - windows_to_unix_seconds * 1000000);
}

// The size of the number picks the unit: 1700000000, 1700000000000 and 1700000000000000 all give
// the same moment.
QDateTime from_bookmark_file_date(qint64 value)
{
    if (value <= 0)
        return {};
    // Seconds reach 10^11 only in the year 5138; milliseconds pass it in 1973.
    if (value >= 100000000000000LL)
        return from_unix_microseconds(value);
    if (value >= 100000000000LL)
        return QDateTime::fromMSecsSinceEpoch(value, Qt::UTC);
    return QDateTime::fromSecsSinceEpoch(value, Qt::UTC);
}

QString history_time_text(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
