/*
 * Runs the saved-password store against a real gnome-keyring daemon and checks what happens when
 * the keyring is locked, has lost its key or answers too late. The first step starts a private
 * D-Bus session and points the process at it; the daemon is started after that, so the keyring
 * calls reach this daemon and not the user's. The tests then lock, unlock or empty the keyring
 * over D-Bus or QtKeychain and look at results and error texts. Saved entries are cleared before
 * each test, while the keyring and its key carry over from one test to the next.
 */
#include "settings/settings_stores.h"
#include "stores/enhanced_password_manager.h"
#include "stores/keychain_key_store.h"
#include "support/test_main.h"

#include "compat/keychain.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A secret as the Secret Service passes it: (session, parameters, value, type).
struct Secret
{
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString content_type;
};

// The order of the fields decides the D-Bus signature, here (oayays): object path, two byte
// arrays, string. Another order or an extra field would no longer match what the service accepts.
QDBusArgument &operator<<(QDBusArgument &argument, const Secret &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.content_type;
    argument.endStructure();
    return argument;
}

// Qt registers a D-Bus type only with both operators, so the reading one is needed even though the
// test only sends secrets.
const QDBusArgument &operator>>(const QDBusArgument &argument, Secret &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.content_type;
    argument.endStructure();
    return argument;
}

}  // namespace

// Needed for QVariant::fromValue on a Secret, and has to stand outside the namespace, after the
// complete type.
Q_DECLARE_METATYPE(Secret)

// A keyring of this test's own, on a private session bus, so that locking it
// disturbs no other test: a locked keyring, with its unlock prompt dismissed
// (no prompter can show here), must never cost the saved passwords their key.
class LockedKeyringTest : public QObject
{
    Q_OBJECT

    QTemporaryDir keyring_home;
    // Zero means that no bus was started, and cleanupTestCase then has nothing to kill.
    qint64 bus_pid = 0;

    // Starts the daemon with its home and data folders in the temporary directory, so the user's
    // own keyrings stay untouched. The daemon reads the unlocking password from standard input
    // until the end of the stream, which is why the write channel is closed. With --daemonize the
    // started process exits while the service goes on, so waiting for it to finish does not wait
    // for the daemon.
    bool start_keyring()
    {
        QProcess keyring;
        // Read after initTestCase has set the private bus address, which the daemon inherits from
        // here.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), keyring_home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), keyring_home.filePath(QStringLiteral("data")));
        keyring.setProcessEnvironment(environment);
        QStringList arguments{QStringLiteral("--unlock"), QStringLiteral("--components=secrets"),
                              QStringLiteral("--daemonize")};
        keyring.start(QStringLiteral("gnome-keyring-daemon"), arguments);
        keyring.write("tarnel-test");
        keyring.closeWriteChannel();
        return keyring.waitForFinished(30000) && keyring.exitCode() == 0;
    }

    static bool lock_login_keyring()
    {
        QDBusMessage lock = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        lock << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath("/org/freedesktop/secrets/collection/login")});
        // True says that the service replied instead of returning an error; the blocking call
        // makes sure the reply is in before the test goes on.
        return QDBusConnection::sessionBus().call(lock).type() == QDBusMessage::ReplyMessage;
    }

    // What the user does in the unlock prompt, told to the keyring directly.
    static bool unlock_login_keyring()
    {
        const QString service = QStringLiteral("org.freedesktop.secrets");
        const QString root = QStringLiteral("/org/freedesktop/secrets");
        QDBusMessage open = QDBusMessage::createMethodCall(service, root, QStringLiteral("org.freedesktop.Secret.Service"),
                                                           QStringLiteral("OpenSession"));
        // The service expects the algorithm's input wrapped in a variant, hence the QDBusVariant
        // inside the QVariant.
        open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
        const QDBusMessage opened = QDBusConnection::sessionBus().call(open);
        // OpenSession replies with the algorithm's output and the session path. The count is
        // checked first because the path is read from position 1 below.
        if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() != 2)
            return false;
        // Has to come before the secret is put into a message, as Qt cannot marshal a type it does
        // not know.
        qDBusRegisterMetaType<Secret>();
        // Carries the same password that start_keyring gave the daemon; if one changes, the other
        // has to change with it.
        const Secret secret{opened.arguments().at(1).value<QDBusObjectPath>(), QByteArray(), QByteArray("tarnel-test"),
                            QStringLiteral("text/plain")};
        QDBusMessage unlock = QDBusMessage::createMethodCall(
            service, root, QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
            QStringLiteral("UnlockWithMasterPassword"));
        unlock << QVariant::fromValue(QDBusObjectPath("/org/freedesktop/secrets/collection/login"))
               << QVariant::fromValue(secret);
        return QDBusConnection::sessionBus().call(unlock).type() == QDBusMessage::ReplyMessage;
    }

    static void delete_key()
    {
        auto *job = new QKeychain::DeletePasswordJob(QStringLiteral("TarnelBrowser"));
        job->setKey(QStringLiteral("password-store-key"));
        // Connected before the job starts, so the signal cannot be missed; wait then runs the
        // event loop that the job needs.
        QSignalSpy done(job, &QKeychain::Job::finished);
        job->start();
        QVERIFY(done.wait(30000));
    }

    // Makes a new manager for each lookup, so the result does not lean on what an earlier object
    // held. Password and error come back through the same string, which lets a test compare either
    // one.
    static QString looked_up(const QString &url, const QString &username)
    {
        EnhancedPasswordManager manager;
        const PasswordLookup lookup = manager.get_password(url, username);
        return lookup.status == PasswordLookup::Status::Found ? lookup.password : lookup.error;
    }

private slots:
    void initTestCase()
    {
        // Without a display the keyring's unlock prompt cannot show and counts
        // as dismissed.
        QProcess bus;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        bus.setProcessEnvironment(environment);
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--fork"),
                                                  QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1")});
        // With --fork the first process exits after printing, so this wait ends while the bus
        // itself goes on running.
        QVERIFY(bus.waitForFinished(30000));
        const QList<QByteArray> lines = bus.readAllStandardOutput().trimmed().split('\n');
        // The address is on the first line and the process id on the second; both are used by
        // position below.
        QCOMPARE(lines.size(), 2);
        // Kept before the keyring is started, so the bus is still killed at the end if that start
        // fails.
        bus_pid = lines[1].toLongLong();
        // Read at first use of the bus, which comes after this.
        qputenv("DBUS_SESSION_BUS_ADDRESS", lines[0].trimmed());
        QVERIFY(start_keyring());
    }

    void cleanupTestCase()
    {
        if (bus_pid > 0)
            QProcess::execute(QStringLiteral("kill"), {QString::number(bus_pid)});
    }

    // Empties the stored entries only; the key in the keyring is left in place.
    void init() { stores::open(stores::passwords)->clear(); }

    void a_locked_keyring_keeps_the_key_and_every_password()
    {
        QString error;
        // Succeeds only with a key in the keyring, so there is one to protect before the lock.
        QVERIFY2(EnhancedPasswordManager().save_password("https://mail.example", "ann", "first", &error),
                 qPrintable(error));
        QVERIFY(lock_login_keyring());

        // A new window, and a new login saved while the keyring is locked.
        EnhancedPasswordManager locked;
        // The save has to be refused: storing the login under a newly made key would leave two
        // keys for one store.
        QVERIFY(!locked.save_password("https://shop.example", "bob", "second", &error));
        QVERIFY2(error.contains(QStringLiteral("locked")), qPrintable(error));
        const PasswordLookup lookup = locked.get_password("https://mail.example", "ann");
        QCOMPARE(lookup.status, PasswordLookup::Status::Unavailable);
        QCOMPARE(lookup.error, QStringLiteral("the keyring is locked"));
        // The list of logins also reports failure, so a locked keyring does not look like an empty
        // store.
        QVERIFY(!locked.get_saved_logins());

        // The user unlocks it later: the old key is still the key.
        QVERIFY(unlock_login_keyring());
        // Reading "first" again shows that the refused save did not replace the key.
        QCOMPARE(looked_up("https://mail.example", "ann"), QStringLiteral("first"));
        QVERIFY(EnhancedPasswordManager().save_password("https://shop.example", "bob", "second"));
        // Read once more after a successful save, since that is another moment at which the key
        // could have been replaced.
        QCOMPARE(looked_up("https://mail.example", "ann"), QStringLiteral("first"));
        QCOMPARE(looked_up("https://shop.example", "bob"), QStringLiteral("second"));
    }

    void a_lost_key_makes_no_new_key_while_passwords_remain()
    {
        QVERIFY(EnhancedPasswordManager().save_password("https://mail.example", "ann", "first"));
        const QString sealed = stores::open(stores::passwords)->value("https://mail.example_ann").toString();
        delete_key();

        QString error;
        // One entry sealed with the lost key remains, so the save fails instead of making a key
        // that could not open it.
        QVERIFY(!EnhancedPasswordManager().save_password("https://shop.example", "bob", "second", &error));
        QVERIFY2(error.contains(QStringLiteral("no key")), qPrintable(error));
        QCOMPARE(stores::open(stores::passwords)->value("https://mail.example_ann").toString(), sealed);
        QCOMPARE(looked_up("https://mail.example", "ann"), QStringLiteral("the keyring holds no key for saved passwords"));

        // Deleted at the user's request, the store starts again with a new key.
        EnhancedPasswordManager().delete_password("https://mail.example", "ann");
        // The deletion above removed the last entry, so a new key can no longer leave an older
        // password unreadable.
        QVERIFY(EnhancedPasswordManager().save_password("https://shop.example", "bob", "second"));
        QCOMPARE(looked_up("https://shop.example", "bob"), QStringLiteral("second"));
    }

    void a_keyring_that_does_not_answer_in_time_fails_the_call()
    {
        // A limit of zero milliseconds runs out before the keyring can answer, so the timeout is
        // met without a slow service.
        KeychainKeyStore impatient(std::chrono::milliseconds(0));
        const KeyStore::Read read = impatient.read_key();
        QCOMPARE(read.status, KeyStore::Read::Status::Unavailable);
        QVERIFY2(read.error.contains(QStringLiteral("did not answer")), qPrintable(read.error));
        // The job given up on ends later without harm.
        QTest::qWait(500);
    }
};

TARNEL_TEST_MAIN(LockedKeyringTest)
#include "tst_locked_keyring.moc"
