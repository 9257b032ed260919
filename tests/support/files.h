#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

// Creates or replaces the file with exactly `bytes`; false when it cannot.
bool write_file(const QString &path, const QByteArray &bytes);

// The file's bytes, or "(missing)" when it cannot be read.
QByteArray read_file(const QString &path);

// Every file below `folder` that holds `secret` in clear or in a common
// encoding: UTF-16, base64 (both alphabets), hex (both cases), URL-encoded.
QStringList files_holding(const QString &folder, const QString &secret);

}  // namespace testsupport
