#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// Creates or replaces the file with exactly `bytes`; false when it cannot.
bool write_file(const QString &path, const QByteArray &bytes);

// The file's bytes, or "(missing)" when it cannot be read.
QByteArray read_file(const QString &path);

}  // namespace testsupport
