#include "stores/secret_box.h"

#include <sodium.h>

namespace secret_box {

namespace {

const QString prefix = QStringLiteral("v1:");

// libsodium must be set up once before use; doing so again is harmless.
bool ready()
{
    static const bool initialised = sodium_init() >= 0;
    return initialised;
}

}  // namespace

QByteArray new_key()
{
    if (!ready())
        return {};
    QByteArray key(key_size, '\0');
    randombytes_buf(key.data(), std::size_t(key.size()));
    return key;
}

QString seal(const QString &secret, const QByteArray &key)
{
    if (!ready() || key.size() != key_size)
        return {};
    const QByteArray plain = secret.toUtf8();
    QByteArray sealed(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(plain.constData()), std::size_t(plain.size()),
                          nonce, reinterpret_cast<const unsigned char *>(key.constData()));
    return prefix + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> open(const QString &sealed, const QByteArray &key)
{
    if (!ready() || key.size() != key_size || !sealed.startsWith(prefix))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(sealed.mid(prefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const int overhead = int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    if (!decoded || decoded.decoded.size() < overhead)
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(decoded.decoded.constData());
    QByteArray plain(decoded.decoded.size() - overhead, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   std::size_t(decoded.decoded.size()) - crypto_secretbox_NONCEBYTES, nonce,
                                   reinterpret_cast<const unsigned char *>(key.constData()))
        != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

}  // namespace secret_box
