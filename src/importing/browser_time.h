#pragma once

#include <QDateTime>
#include <QString>

// Browsers count time from their own epochs, in microseconds: Firefox from
// 1970, Chromium from 1601 (as Windows does). Zero or less means "never".
QDateTime from_unix_microseconds(qint64 value);
QDateTime from_windows_microseconds(qint64 value);
// A bookmark file's ADD_DATE: seconds since 1970, though some writers put
// milliseconds or microseconds there.
QDateTime from_bookmark_file_date(qint64 value);

// The history's own form of a time: UTC, "YYYY-MM-DD HH:MM:SS".
QString history_time_text(const QDateTime &time);
