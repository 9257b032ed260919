#pragma once

#include "importing/imported_data.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <optional>

// The bookmark file every browser reads and writes: <!DOCTYPE
// NETSCAPE-Bookmark-file-1>, folders as <DT><H3> followed by their own <DL>,
// bookmarks as <DT><A HREF ADD_DATE TAGS>.

// The larger files are refused rather than parsed: a bookmark file of a
// hundred thousand bookmarks is a few megabytes.
constexpr qint64 bookmark_html_max_bytes = 32 * 1024 * 1024;

// The store's records as a bookmark file, folders ("Outer/Inner") nested in
// the order they first occur, every text escaped.
QByteArray bookmark_html(const QVariantList &records);

// The bookmarks of a bookmark file; none, with the reason, when the text is
// not one.
std::optional<ImportedData> read_bookmark_html(const QByteArray &html, QString *problem);
