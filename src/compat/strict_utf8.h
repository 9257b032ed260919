#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text of `bytes`, or nothing when they are not wholly valid UTF-8 (a
// bad byte, or a sequence cut off at the end).
std::optional<QString> strict_utf8(const QByteArray &bytes);
