#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// The bookmark export file: a JSON array of records in a fixed layout,
// two-space indents, members in stored order, and plain ASCII throughout
// (everything outside printable ASCII as \u escapes).
QByteArray bookmarks_to_json(const QVariantList &records);

// Reads an import file: the records of a top-level array whose elements are
// all objects with a `url` member. No value for anything else, including
// text that is not JSON or not UTF-8, nesting deeper than a record can
// sensibly hold, and files larger than `max_bytes`.
std::optional<QVariantList> bookmarks_from_json(const QByteArray &bytes);

// How a member is shown in a list: text as it is, anything an import brought
// in as compact JSON.
QString bookmark_member_text(const QVariant &value);

constexpr int bookmark_import_max_depth = 32;
constexpr qint64 bookmark_import_max_bytes = 64 * 1024 * 1024;
