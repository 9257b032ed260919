/*
 * Holds one process-wide set of cleaned paths, which is tested, filled and emptied by the three
 * functions below.
 */
#include "downloads/reserved_targets.h"

#include <QDir>
#include <QSet>

namespace reserved_targets {

namespace {

QSet<QString> &paths()
{
    static QSet<QString> reserved;  // touched on the GUI thread only
    return reserved;
}

}  // namespace

bool contains(const QString &path)
{
    // Cleaned the same way in all three functions, so "/a//b" and "/a/b" count as one path. This
    // works on the text alone and does not resolve symbolic links.
    return paths().contains(QDir::cleanPath(path));
}

void reserve(const QString &path)
{
    paths().insert(QDir::cleanPath(path));
}

void release(const QString &path)
{
    // The set does not count reservations: one release frees the path however often it was
    // reserved.
    paths().remove(QDir::cleanPath(path));
}

}  // namespace reserved_targets
