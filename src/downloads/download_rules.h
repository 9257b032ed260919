#pragma once

#include <QString>

#include <functional>

// "1023.0 B", "1.5 KB", ... with one decimal, up to "TB".
QString format_size(double bytes);

// A server's suggested name reduced to a plain file name: no folder parts,
// no "." or "..", no control characters; empty becomes "download".
QString safe_file_name(const QString &suggested);

// The first free path for `name` in `folder`: the plain name, then
// "{base} (1){extension}", "{base} (2){extension}", ... The extension is
// the last dot and what follows, unless only dots stand before that dot.
QString free_file_path(const QString &folder, const QString &name,
                       const std::function<bool(const QString &)> &taken);

// Whole percent of received over total, for a total above 0.
int download_percent(qint64 received, qint64 total);
