#pragma once

#include "stores/suggestion_index.h"

#include <vector>

// Teaches the address bar's suggestions imported visits and bookmarks, a
// thousand at a time between events: a large history would otherwise hold
// the window up.
void teach_suggestions(std::vector<SuggestionEntry> entries);
