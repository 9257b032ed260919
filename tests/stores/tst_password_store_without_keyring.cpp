#include "settings/settings_stores.h"
#include "stores/enhanced_password_manager.h"
#include "stores/secret_box.h"
#include "support/test_main.h"

// With no keyring to reach, nothing may be stored: not the password in clear
// and not a key kept anywhere else.
class PasswordStoreWithoutKeyringTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The session bus is looked up at first use, which comes after this.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarnel-test-bus");
    }

    void saving_fails_and_stores_nothing()
    {
        EnhancedPasswordManager manager;
        QString error;
        QVERIFY(!manager.save_password("https://mail.example", "ann", "secret", &error));
        QVERIFY(!error.isEmpty());
        const auto store = stores::open(stores::passwords);
        QVERIFY(store->allKeys().isEmpty());
    }

    void looking_up_reports_the_keyring_not_a_missing_login()
    {
        stores::open(stores::passwords)->setValue("https:/mail.example_ann", secret_box::seal("secret", secret_box::new_key(), "https:/mail.example_ann"));
        EnhancedPasswordManager manager;
        const PasswordLookup lookup = manager.get_password("https://mail.example", "ann");
        QCOMPARE(lookup.status, PasswordLookup::Status::Unavailable);
        QVERIFY(lookup.password.isEmpty());
        QString error;
        QVERIFY(!manager.get_saved_logins(QString(), &error));
        QVERIFY(!error.isEmpty());
        // A login that was never saved is still simply absent.
        QCOMPARE(manager.get_password("https://other.example", "bob").status, PasswordLookup::Status::Absent);
    }
};

TARNEL_TEST_MAIN(PasswordStoreWithoutKeyringTest)
#include "tst_password_store_without_keyring.moc"
