/*
 * Seals short strings into text and opens them again with libsodium. seal() writes only the bound
 * form, while open() looks at the prefix and takes the matching path for either form. Both paths
 * go through decode(), which strips the prefix, undoes the base64 and checks the length before any
 * pointer into the data is used. Failures come back as an empty result, without a reason.
 */
#include "stores/secret_box.h"

#include <sodium.h>

namespace secret_box {

namespace {

const QString unbound_prefix = QStringLiteral("v1:");
const QString bound_prefix = QStringLiteral("v2:");

// libsodium must be set up once before use; doing so again is harmless.
bool ready()
{
    // The static runs the setup once, even when several threads arrive together. sodium_init()
    // gives 0 the first time, 1 when already set up and -1 on failure, hence the test for at least
    // 0.
    static const bool initialised = sodium_init() >= 0;
    return initialised;
}

// The pointer leads into the array's own buffer, so the array must stay alive and unchanged while
// it is used.
const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

// The nonce and ciphertext of a sealed value of the given form, or nothing.
std::optional<QByteArray> decode(const QString &sealed, const QString &prefix, int overhead)
{
    if (!sealed.startsWith(prefix))
        return std::nullopt;
    // Aborting on errors turns down text with stray characters, which the lenient decoding would
    // skip.
    const auto decoded = QByteArray::fromBase64Encoding(sealed.mid(prefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Callers subtract the overhead to size the plain text, so anything shorter would give a
    // negative size. Exactly the overhead is valid: it is a sealed empty string.
    if (!decoded || decoded.decoded.size() < overhead)
        return std::nullopt;
    return decoded.decoded;
}

// Expects open() to have checked the library and the key's length already.
std::optional<QString> open_unbound(const QString &sealed, const QByteArray &key)
{
    const int overhead = int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    const std::optional<QByteArray> data = decode(sealed, unbound_prefix, overhead);
    if (!data)
        return std::nullopt;
    const unsigned char *nonce = bytes(*data);
    QByteArray plain(data->size() - overhead, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   std::size_t(data->size()) - crypto_secretbox_NONCEBYTES, nonce, bytes(key))
        != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

}  // namespace

// Gives an empty array when libsodium cannot be set up; seal() and open() refuse such a key by its
// size.
QByteArray new_key()
{
    if (!ready())
        return {};
    QByteArray key(key_size, '\0');
    randombytes_buf(key.data(), std::size_t(key.size()));
    return key;
}

// The place is authenticated but not stored in the result, so open() must be given exactly the
// same string. An empty result means failure; even an empty secret seals to text with a prefix.
QString seal(const QString &secret, const QByteArray &key, const QString &bound_to)
{
    if (!ready() || key.size() != key_size)
        return {};
    const QByteArray plain = secret.toUtf8();
    const QByteArray place = bound_to.toUtf8();
    constexpr int nonce_size = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    // One buffer holds the 24-byte nonce, then the ciphertext with its 16-byte tag. A 5-byte
    // secret takes 45 bytes, which is 60 characters of base64 and 63 with the prefix.
    QByteArray sealed(nonce_size + int(crypto_aead_xchacha20poly1305_ietf_ABYTES) + plain.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    // A nonce must not repeat under one key; 24 random bytes make that negligible without keeping
    // a counter.
    randombytes_buf(nonce, nonce_size);
    crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + nonce_size, nullptr, bytes(plain),
                                               std::size_t(plain.size()), bytes(place), std::size_t(place.size()),
                                               nullptr, nonce, bytes(key));
    return bound_prefix + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> open(const QString &sealed, const QByteArray &key, const QString &bound_to)
{
    if (!ready() || key.size() != key_size)
        return std::nullopt;
    // Text with neither prefix goes on to the bound path, where decode() turns it down.
    if (is_unbound(sealed))
        return open_unbound(sealed, key);
    constexpr int nonce_size = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    const int overhead = nonce_size + int(crypto_aead_xchacha20poly1305_ietf_ABYTES);
    const std::optional<QByteArray> data = decode(sealed, bound_prefix, overhead);
    if (!data)
        return std::nullopt;
    const QByteArray place = bound_to.toUtf8();
    const unsigned char *nonce = bytes(*data);
    QByteArray plain(data->size() - overhead, '\0');
    // The tag covers both the ciphertext and the place, so a wrong key, an altered value and
    // another place all end in the same failure, and the caller cannot tell them apart.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char *>(plain.data()), nullptr,
                                                   nullptr, nonce + nonce_size,
                                                   std::size_t(data->size() - nonce_size), bytes(place),
                                                   std::size_t(place.size()), nonce, bytes(key))
        != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

// Looks at the prefix alone; a true answer does not mean that the value will open.
bool is_unbound(const QString &sealed)
{
    return sealed.startsWith(unbound_prefix);
}

}  // namespace secret_box
