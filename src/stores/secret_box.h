#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Authenticated encryption of short secrets under a 32-byte key, with a fresh
// random nonce for every value. A value is bound to the place it was sealed
// for (XChaCha20-Poly1305 with that place as associated data), so a copy put
// elsewhere does not open. The sealed form is text: "v2:" then the nonce and
// the ciphertext in base64. Values of the older form, "v1:" (secretbox, bound
// to nothing), still open, so that they can be sealed again in the new form.
namespace secret_box {

constexpr int key_size = 32;

QByteArray new_key();
QString seal(const QString &secret, const QByteArray &key, const QString &bound_to);
// No value when the text is not a sealed value, was altered, was sealed under
// another key or for another place.
std::optional<QString> open(const QString &sealed, const QByteArray &key, const QString &bound_to);
// Whether the value is of the older form that binds it to nothing.
bool is_unbound(const QString &sealed);

}  // namespace secret_box
