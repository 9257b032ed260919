#pragma once

#include "stores/suggestion_index.h"

#include <QVariantList>

#include <vector>

// Teaches the address bar's suggestions imported visits and bookmarks, a
// few thousand at a time between events: a large history would otherwise
// hold the window up.
void teach_suggestions(std::vector<SuggestionEntry> visits, const QVariantList &bookmark_records);
