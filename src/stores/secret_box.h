#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Authenticated encryption of short secrets under a 32-byte key (libsodium's
// secretbox), with a fresh random nonce for every value. The sealed form is
// text: "v1:" then the nonce and the ciphertext in base64.
namespace secret_box {

constexpr int key_size = 32;

QByteArray new_key();
QString seal(const QString &secret, const QByteArray &key);
// No value when the text is not a sealed value, was altered, or was sealed
// under another key.
std::optional<QString> open(const QString &sealed, const QByteArray &key);

}  // namespace secret_box
