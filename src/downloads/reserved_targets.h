#pragma once

#include <QString>

// Paths that running downloads write to, across all windows, so that two
// downloads of one name never get the same file.
namespace reserved_targets {

bool contains(const QString &path);
void reserve(const QString &path);
void release(const QString &path);

}  // namespace reserved_targets
