#pragma once

#include "importing/imported_data.h"

#include <QVariantList>

#include <vector>

// Imported bookmarks as the store's records: tags joined by ",", the time
// they were added in the store's local form (left out when unknown).
QVariantList bookmark_records(const std::vector<ImportedBookmark> &bookmarks);
