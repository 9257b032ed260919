/*
 * Composes the texts for history items and for a history file that is unavailable, read-only or
 * locked, and recognises the last kind again by its opening words.
 */
#include "stores/history_texts.h"

QString visit_item_text(const HistoryVisit &visit)
{
    // One pass: a "%4" in a title or address is text, not a placeholder.
    return QStringLiteral("%1\n%2\nVisited: %3 (%4 times)")
        .arg(visit.title, visit.url, visit.visit_time, QString::number(visit.visit_count));
}

QString match_item_text(const HistoryMatch &match)
{
    return QStringLiteral("%1\n%2\nVisited: %3").arg(match.title, match.url, match.visit_time);
}

QString history_unavailable_text(const QString &reason)
{
    return QStringLiteral("History is unavailable: %1").arg(reason);
}

QString history_read_only_text()
{
    return QStringLiteral("History is read-only: new visits are not saved");
}

namespace {
// Shared by the builder and the test below, so that rewording it keeps the two in step.
const QString locked_start = QStringLiteral("History is busy (");
}  // namespace

bool is_history_locked_text(const QString &text)
{
    return text.startsWith(locked_start);
}

QString history_locked_text(const QString &reason)
{
    // The reason goes in before the prefix is joined on, giving "History is busy (reason): visits
    // are kept...".
    return locked_start + QStringLiteral("%1): visits are kept and saved once it is free").arg(reason);
}
