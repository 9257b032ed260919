/*
 * Derives an account's keys from its passphrase and uses them to seal files, open them and name
 * records. The passphrase and salt give a master key, which is split into one key for files and
 * one for record ids and then wiped. Since derive is the only maker of a cipher, the other methods
 * can count on libsodium being ready and the keys being set.
 */
#include "sync/sync_cipher.h"

#include <sodium.h>

namespace {

bool ready()
{
    // Runs once, on first use. sodium_init gives 1 when the library was already set up, so only a
    // negative result is a failure.
    static const bool initialised = sodium_init() >= 0;
    return initialised;
}

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

constexpr int nonce_size = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr int tag_size = crypto_aead_xchacha20poly1305_ietf_ABYTES;

}  // namespace

QByteArray SyncCipher::account_salt(const QString &folder, const QString &user)
{
    if (!ready())
        return {};
    // These bytes decide the salt and so every key of the account: changing the label or the order
    // would give another salt for the same folder and user.
    const QByteArray account = "tarnel sync salt\n" + folder.toUtf8() + '\n' + user.toUtf8();
    QByteArray salt(salt_size, '\0');
    crypto_generichash(bytes(salt), std::size_t(salt.size()), bytes(account), std::size_t(account.size()), nullptr, 0);
    return salt;
}

std::optional<SyncCipher> SyncCipher::derive(const QString &passphrase, const QByteArray &salt)
{
    // The hash reads exactly this many salt bytes whatever the array holds. An empty salt from a
    // failed account_salt stops here too.
    if (!ready() || salt.size() != crypto_pwhash_SALTBYTES)
        return std::nullopt;
    const QByteArray secret = passphrase.toUtf8();
    QByteArray master(crypto_kdf_KEYBYTES, '\0');
    // The limits are inputs to the result: with other values the same passphrase gives other keys,
    // and files sealed before no longer open.
    if (crypto_pwhash(bytes(master), std::size_t(master.size()), secret.constData(), std::size_t(secret.size()),
                      bytes(salt), crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                      crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return std::nullopt;
    SyncCipher cipher;
    cipher.file_key = QByteArray(crypto_aead_xchacha20poly1305_ietf_KEYBYTES, '\0');
    cipher.id_key = QByteArray(crypto_generichash_KEYBYTES, '\0');
    // The numbers 1 and 2 and the two contexts keep the keys apart. libsodium reads exactly eight
    // bytes of context, so a label must have that length.
    crypto_kdf_derive_from_key(bytes(cipher.file_key), std::size_t(cipher.file_key.size()), 1, "tarnfile",
                               bytes(master));
    crypto_kdf_derive_from_key(bytes(cipher.id_key), std::size_t(cipher.id_key.size()), 2, "tarnrcid",
                               bytes(master));
    sodium_memzero(master.data(), std::size_t(master.size()));
    return cipher;
}

QByteArray SyncCipher::seal(const QByteArray &plain, const QString &name) const
{
    const QByteArray bound = name.toUtf8();
    // Laid out as nonce, encrypted text, tag: 10 bytes of text take 24 + 10 + 16 = 50. The nonce
    // is needed for opening and is no secret.
    QByteArray sealed(nonce_size + tag_size + plain.size(), '\0');
    unsigned char *nonce = bytes(sealed);
    randombytes_buf(nonce, nonce_size);
    crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + nonce_size, nullptr, bytes(plain), std::size_t(plain.size()),
                                               bytes(bound), std::size_t(bound.size()), nullptr, nonce,
                                               bytes(file_key));
    return sealed;
}

std::optional<QByteArray> SyncCipher::open(const QByteArray &sealed, const QString &name) const
{
    // Keeps the size below from going negative. Exactly 40 bytes can still open, as an empty text,
    // which differs from nothing.
    if (sealed.size() < nonce_size + tag_size)
        return std::nullopt;
    const QByteArray bound = name.toUtf8();
    QByteArray plain(sealed.size() - nonce_size - tag_size, '\0');
    const unsigned char *nonce = bytes(sealed);
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(bytes(plain), nullptr, nullptr, nonce + nonce_size,
                                                   std::size_t(sealed.size() - nonce_size), bytes(bound),
                                                   std::size_t(bound.size()), nonce, bytes(file_key))
        != 0)
        return std::nullopt;
    return plain;
}

QByteArray SyncCipher::record_id(const QString &kind, const QString &key) const
{
    // The same kind and key give the same id on every machine with these keys, which is how their
    // records meet. The kind keeps a bookmark and a visit of one address apart.
    const QByteArray text = kind.toUtf8() + '\n' + key.toUtf8();
    QByteArray hash(20, '\0');
    crypto_generichash(bytes(hash), std::size_t(hash.size()), bytes(text), std::size_t(text.size()), bytes(id_key),
                       std::size_t(id_key.size()));
    return hash;
}
