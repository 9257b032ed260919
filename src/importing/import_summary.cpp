/*
 * Turns the counts of an import into the text of its closing message. import_summary adds a line
 * for each kind asked for and one for skipped entries, and the helpers above it build those lines
 * with numbers grouped for the user's locale.
 */
#include "importing/import_summary.h"

#include <QLocale>
#include <QStringList>

namespace {

QString grouped_number(int count)
{
    return QLocale().toString(count);
}

// Only exactly 1 takes the singular, so 0 gives "0 bookmarks".
QString count_of(int count, const char *one, const char *many)
{
    return grouped_number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

// With 120 found and 117 added: "Bookmarks: 117 bookmarks imported (3 already here)." The bracket
// is left out when everything found was new.
QString kind_line(const char *kind, int found, int added, const char *one, const char *many)
{
    QString line = QStringLiteral("%1: %2 imported").arg(QLatin1String(kind), count_of(added, one, many));
    if (found > added)
        line += QStringLiteral(" (%1 already here)").arg(grouped_number(found - added));
    return line + QLatin1Char('.');
}

}  // namespace

QString import_summary(const ImportCounts &counts)
{
    // A kind that was asked for gets its line even when nothing was found.
    QStringList lines;
    if (counts.bookmarks)
        lines << kind_line("Bookmarks", counts.bookmarks_found, counts.bookmarks_added, "bookmark", "bookmarks");
    if (counts.history)
        lines << kind_line("History", counts.history_found, counts.history_added, "address", "addresses");
    if (counts.skipped > 0)
        lines << QStringLiteral("Skipped: %1 (addresses that are not web pages, or entries of the wrong shape).")
                     .arg(count_of(counts.skipped, "entry", "entries"));
    return lines.join(QLatin1Char('\n'));
}
