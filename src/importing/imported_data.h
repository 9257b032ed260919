#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

// What another browser's profile or a bookmark file holds, in this
// browser's terms: folders as "Outer/Inner", tags as a list, times in UTC.
struct ImportedBookmark
{
    QString url;
    QString title;
    QString folder;
    QStringList tags;
    QDateTime added;  // invalid when the source has none
};

// One address of the history, with its visits folded together.
struct ImportedVisit
{
    QString url;
    QString title;
    int visits = 0;
    QDateTime last_visit;
};

struct ImportedData
{
    std::vector<ImportedBookmark> bookmarks;
    std::vector<ImportedVisit> visits;
    // Entries left out: addresses that are no web pages, folders nested too
    // deep, members of the wrong type.
    int skipped = 0;
};

// Bookmarks in folders nested deeper are left out (and counted).
constexpr int imported_folder_max_depth = 100;

// Addresses worth keeping: web pages, files and FTP; never script or data
// addresses, which run or carry content of their own.
bool is_importable_address(const QString &url);
