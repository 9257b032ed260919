#pragma once

#include "stores/history_rows.h"

#include <QString>

// The three lines of a History window item; search results carry no count.
QString visit_item_text(const HistoryVisit &visit);
QString match_item_text(const HistoryMatch &match);

QString history_unavailable_text(const QString &reason);
// "History is read-only: new visits are not saved"
QString history_read_only_text();
QString history_locked_text(const QString &reason);
bool is_history_locked_text(const QString &text);
