#include "settings/settings_stores.h"
#include "stores/enhanced_password_manager.h"
#include "stores/keychain_key_store.h"
#include "stores/secret_box.h"
#include "support/test_main.h"

#include <QDir>
#include <QDirIterator>
#include <QStandardPaths>

#include <sodium.h>

namespace {

// Gives each login as one line of text, so that a whole listing, order included, is compared at
// once. A list that cannot be had becomes a marker row, which keeps it apart from an empty list.
QStringList listed(EnhancedPasswordManager &manager, const QString &filter = QString())
{
    QStringList rows;
    const auto logins = manager.get_saved_logins(filter);
    if (!logins)
        return {QStringLiteral("(unavailable)")};
    for (const SavedLogin &login : *logins)
        rows << login.url + " | " + login.username + " | " + login.password;
    return rows;
}

// Absent, Unreadable and Unavailable all come back as the same text here; a test that needs the
// reason checks the status itself. A saved empty password still comes back as an empty string, not
// as the marker.
QString found(EnhancedPasswordManager &manager, const QString &url, const QString &username)
{
    const PasswordLookup lookup = manager.get_password(url, username);
    return lookup.status == PasswordLookup::Status::Found ? lookup.password : QStringLiteral("(not found)");
}

// Every settings file's bytes, as written to disk.
QByteArray settings_files()
{
    QByteArray bytes;
    // Walks the whole configuration tree, not just the password store's own file, so a secret
    // written to some other settings file would be found too.
    QDirIterator files(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    return bytes;
}

// A value as the store sealed it before values were bound to their login.
QString sealed_unbound(const QString &secret, const QByteArray &key)
{
    const QByteArray plain = secret.toUtf8();
    // Laid out as nonce, then authentication tag and ciphertext. For "old-secret" that is 24 + 16
    // + 10 = 50 bytes, which base64 turns into 68 characters after the prefix.
    QByteArray sealed(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    // libsodium takes the key without a length and reads crypto_secretbox_KEYBYTES from it, so the
    // caller must pass a key of full size.
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(plain.data()),
                          std::size_t(plain.size()), nonce, reinterpret_cast<const unsigned char *>(key.data()));
    return QStringLiteral("v1:") + QString::fromLatin1(sealed.toBase64());
}

}  // namespace

class PasswordStoreTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function. Several tests compare the complete listing, so
    // a login left by an earlier one would make them fail.
    void init() { stores::open(stores::passwords)->clear(); }

    void saves_overwrites_and_deletes()
    {
        EnhancedPasswordManager manager;
        QString error;
        QVERIFY2(manager.save_password("https://mail.example", "ann", "first secret", &error), qPrintable(error));
        // The same site and username make the same key, so this replaces the first value instead
        // of adding a second row.
        QVERIFY(manager.save_password("https://mail.example", "ann", "second secret"));
        QCOMPARE(found(manager, "https://mail.example", "ann"), QStringLiteral("second secret"));
        // The listed address is taken from the stored key, hence its single slash.
        QCOMPARE(listed(manager), QStringList{"https:/mail.example | ann | second secret"});

        // Another manager on the store sees the same logins through the same key.
        EnhancedPasswordManager other;
        QCOMPARE(found(other, "https://mail.example", "ann"), QStringLiteral("second secret"));

        manager.delete_password("https://mail.example", "ann");
        QCOMPARE(manager.get_password("https://mail.example", "ann").status, PasswordLookup::Status::Absent);
        QCOMPARE(listed(manager), QStringList());
        // Deleting a login that was never saved has to be harmless; the call only needs to return.
        manager.delete_password("https://never.example", "nobody");
    }

    void listing_splits_keys_at_the_last_underscore()
    {
        EnhancedPasswordManager manager;
        manager.save_password("site_with_underscores", "bob", "p1");
        // The stored key is plain.example_first_last. Cut at its last underscore, it is listed as
        // site plain.example_first with user last, although a lookup by the real site and user
        // would build the same key again.
        manager.save_password("plain.example", "first_last", "p2");
        manager.save_password("http://slashes.example", "carol", "p3");
        // Logins whose username is literally "username" or "password" are kept out of the listing,
        // yet the lookup below still finds the first of them.
        manager.save_password("hidden.example", "username", "p4");
        manager.save_password("hidden.example", "password", "p5");
        manager.save_password("empty.example", "dan", "");

        QCOMPARE(listed(manager), (QStringList{"empty.example | dan | ", "http:/slashes.example | carol | p3",
                                               "plain.example_first | last | p2",
                                               "site_with_underscores | bob | p1"}));
        QCOMPARE(found(manager, "hidden.example", "username"), QStringLiteral("p4"));
        // Looking up with one slash reaches the login saved with two, so an address copied from a
        // listing row can be used as it stands.
        QCOMPARE(found(manager, "http:/slashes.example", "carol"), QStringLiteral("p3"));
        QCOMPARE(found(manager, "empty.example", "dan"), QString());
        // The filter matches part of the site and, as the next check shows, respects case. The
        // hidden.example logins stay out even though their site matches.
        QCOMPARE(listed(manager, "example"), (QStringList{"empty.example | dan | ", "http:/slashes.example | carol | p3",
                                                          "plain.example_first | last | p2"}));
        QCOMPARE(listed(manager, "EXAMPLE"), QStringList());
        QCOMPARE(listed(manager, "with_"), QStringList{"site_with_underscores | bob | p1"});
    }

    void nothing_secret_reaches_the_settings_files()
    {
        EnhancedPasswordManager manager;
        QVERIFY(manager.save_password("https://bank.example", "eve", "correct horse battery staple"));
        QVERIFY(manager.save_password("https://bank.example", "eve2", "correct horse battery staple"));
        // Pushes pending changes to disk. Without it the files could lack the new entries, and the
        // checks for missing secrets would prove nothing.
        stores::open(stores::passwords)->sync();

        const KeyStore::Read key = KeychainKeyStore().read_key();
        QCOMPARE(key.status, KeyStore::Read::Status::Found);
        QCOMPARE(key.key.size(), secret_box::key_size);
        const QByteArray on_disk = settings_files();
        // The site and username are stored readable. Finding them shows that the bytes read do
        // include the password store, which gives the negative checks below their meaning.
        QVERIFY(on_disk.contains("bank.example_eve"));
        QVERIFY(!on_disk.contains("correct horse"));
        // The key is looked for as raw bytes, base64 and hex, the forms in which it could
        // plausibly be written.
        QVERIFY(!on_disk.contains(key.key));
        QVERIFY(!on_disk.contains(key.key.toBase64()));
        QVERIFY(!on_disk.contains(key.key.toHex()));
        // A fresh nonce for every value: equal passwords seal differently.
        const auto store = stores::open(stores::passwords);
        QVERIFY(store->value("https:/bank.example_eve") != store->value("https:/bank.example_eve2"));
    }

    void altered_or_foreign_values_give_no_password()
    {
        EnhancedPasswordManager manager;
        QVERIFY(manager.save_password("https://a.example", "ann", "secret"));
        const auto store = stores::open(stores::passwords);
        QString sealed = store->value("https:/a.example_ann").toString();
        const int middle = sealed.size() / 2;  // inside the ciphertext, clear of base64 padding
        // Swaps in another base64 letter, so the text still decodes and it is the authentication
        // of the changed bytes that must fail.
        sealed[middle] = sealed[middle] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        store->setValue("https:/a.example_ann", sealed);
        // Bound to the right login but sealed with a key that was never stored, so the key is the
        // only thing wrong with it.
        store->setValue("https:/b.example_bob", secret_box::seal("other", secret_box::new_key(), "https:/b.example_bob"));
        store->setValue("https:/c.example_cid", "not sealed at all");

        // The separator is a character that occurs in neither the addresses nor the usernames.
        for (const char *login : {"https://a.example|ann", "https://b.example|bob", "https://c.example|cid"}) {
            const QStringList parts = QString::fromLatin1(login).split('|');
            const PasswordLookup lookup = manager.get_password(parts[0], parts[1]);
            QCOMPARE(lookup.status, PasswordLookup::Status::Unreadable);
            QCOMPARE(lookup.password, QString());
        }
        // Unreadable entries keep their rows, so a damaged login does not silently vanish from the
        // list.
        QCOMPARE(listed(manager).size(), 3);
    }

    // Someone who can write the store's file copies a value to another
    // site's or user's entry: it must not open there.
    void a_value_moved_to_another_login_does_not_open()
    {
        EnhancedPasswordManager manager;
        QVERIFY(manager.save_password("https://bank.example", "ann", "bank-secret"));
        QVERIFY(manager.save_password("https://evil.example", "ann", "whatever"));
        const auto store = stores::open(stores::passwords);
        const QVariant bank = store->value("https:/bank.example_ann");
        // Two moves: one to another site with the same user, one to the same site with another
        // user. Either half of the login must be enough to break the binding.
        store->setValue("https:/evil.example_ann", bank);
        store->setValue("https:/bank.example_mallory", bank);

        QCOMPARE(manager.get_password("https://evil.example", "ann").status, PasswordLookup::Status::Unreadable);
        QCOMPARE(manager.get_password("https://bank.example", "mallory").status, PasswordLookup::Status::Unreadable);
        // The value still opens in its own place, so the refusals above come from the binding and
        // not from a damaged value.
        QCOMPARE(found(manager, "https://bank.example", "ann"), QStringLiteral("bank-secret"));
        // The two forms of a site's address are one entry, and one binding.
        QCOMPARE(found(manager, "https:/bank.example", "ann"), QStringLiteral("bank-secret"));
    }

    void values_sealed_before_binding_open_once_and_are_bound_from_then_on()
    {
        EnhancedPasswordManager manager;
        // This save makes sure a key exists, so that the old-style value can be sealed with the
        // key the manager will use.
        QVERIFY(manager.save_password("https://first.example", "ann", "made-the-key"));
        const KeyStore::Read key = KeychainKeyStore().read_key();
        QCOMPARE(key.status, KeyStore::Read::Status::Found);
        const auto store = stores::open(stores::passwords);
        store->setValue("https:/old.example_bob", sealed_unbound("old-secret", key.key));

        QCOMPARE(found(manager, "https://old.example", "bob"), QStringLiteral("old-secret"));
        const QString resealed = store->value("https:/old.example_bob").toString();
        // The lookup alone rewrote the entry: reading an unbound value returns its password and
        // seals it again, bound to its login.
        QVERIFY2(!secret_box::is_unbound(resealed), qPrintable(resealed));
        QCOMPARE(found(manager, "https://old.example", "bob"), QStringLiteral("old-secret"));
        // Moves the resealed value over another login. It was bound to old.example_bob, so it must
        // fail here, which shows that the new binding is really enforced.
        store->setValue("https:/first.example_ann", resealed);
        QCOMPARE(manager.get_password("https://first.example", "ann").status, PasswordLookup::Status::Unreadable);
    }
};

TARNEL_TEST_MAIN(PasswordStoreTest)
#include "tst_password_store.moc"
