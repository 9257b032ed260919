/*
 * Checks when a plain HTTP address is swapped for its HTTPS form, and when a host goes back to
 * HTTP. The object under test remembers hosts between calls, so each test function builds a fresh
 * one and plays the browser's part: upgrade() starts an attempt, then fallback(), settled() or a
 * redirect to HTTP ends it. No page is loaded.
 */
#include "protection/https_upgrades.h"
#include "support/test_main.h"

class HttpsUpgradesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs page_addresses() once per row here, and QFETCH finds the columns by these
    // names.
    void page_addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("loaded_first");  // empty: loaded as it is
        QTest::newRow("plain page") << "http://example.com/a?b=1#c" << "https://example.com/a?b=1#c";
        // The 443 must stay implicit: toString() would print a port that was set explicitly.
        QTest::newRow("port 80 becomes 443") << "http://example.com:80/" << "https://example.com/";
        QTest::newRow("other port kept") << "http://example.com:8080/x" << "https://example.com:8080/x";
        QTest::newRow("already secure") << "https://example.com/" << "";
        QTest::newRow("localhost") << "http://localhost:8080/" << "";
        QTest::newRow("localhost in capitals") << "http://LocalHost/" << "";
        QTest::newRow("127.0.0.1") << "http://127.0.0.1:8080/" << "";
        QTest::newRow("elsewhere in 127/8") << "http://127.45.6.7/" << "";
        QTest::newRow("::1") << "http://[::1]:8080/" << "";
        QTest::newRow("just past 127/8") << "http://128.0.0.1/" << "https://128.0.0.1/";
        QTest::newRow("private network") << "http://10.0.0.1/" << "https://10.0.0.1/";
        QTest::newRow("name starting with localhost") << "http://localhost.example/" << "https://localhost.example/";
        QTest::newRow("file") << "file:///tmp/a.html" << "";
        QTest::newRow("ftp") << "ftp://example.com/" << "";
    }

    void page_addresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, loaded_first);
        HttpsUpgrades upgrades;
        const auto secure = upgrades.upgrade(QUrl(address), false);
        // No upgrade becomes a null QString, which compares equal to the empty text in the table.
        QCOMPARE(secure ? secure->toString() : QString(), loaded_first);
    }

    void a_failed_secure_load_falls_back_once_for_good()
    {
        HttpsUpgrades upgrades;
        const auto secure = upgrades.upgrade(QUrl(QStringLiteral("http://example.com:8080/a?b")), false);
        QVERIFY(secure);
        QCOMPARE(upgrades.fallback(*secure), QUrl(QStringLiteral("http://example.com:8080/a?b")));
        // The host stays on plain HTTP, on any page and port.
        QCOMPARE(upgrades.upgrade(QUrl(QStringLiteral("http://example.com/other")), false), std::nullopt);
        // The first fallback used up the attempt, so a second failure cannot start another reload.
        QCOMPARE(upgrades.fallback(*secure), std::nullopt);
        QVERIFY(upgrades.upgrade(QUrl(QStringLiteral("http://example.org/")), false));
    }

    void only_our_own_attempts_fall_back()
    {
        HttpsUpgrades upgrades;
        // Typed as https by the user: its failure is the page's own.
        QCOMPARE(upgrades.fallback(QUrl(QStringLiteral("https://example.com/"))), std::nullopt);
        // Once a secure attempt has loaded, a later failure on the host is not ours.
        const auto secure = upgrades.upgrade(QUrl(QStringLiteral("http://example.com/")), false);
        // Settling ends the attempt without giving up on the host, which is why the last upgrade
        // still succeeds.
        upgrades.settled(*secure);
        QCOMPARE(upgrades.fallback(QUrl(QStringLiteral("https://example.com/next"))), std::nullopt);
        QVERIFY(upgrades.upgrade(QUrl(QStringLiteral("http://example.com/")), false));
    }

    void a_redirect_back_to_plain_http_gives_up_on_the_host()
    {
        HttpsUpgrades upgrades;
        QVERIFY(upgrades.upgrade(QUrl(QStringLiteral("http://example.com/")), false));
        // True marks a redirect. The host already has an open attempt, so upgrading again could
        // loop between the two schemes.
        QCOMPARE(upgrades.upgrade(QUrl(QStringLiteral("http://example.com/")), true), std::nullopt);
        QCOMPARE(upgrades.upgrade(QUrl(QStringLiteral("http://example.com/")), false), std::nullopt);
        // A redirect to a host not being upgraded is upgraded like any page.
        QVERIFY(upgrades.upgrade(QUrl(QStringLiteral("http://example.org/")), true));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below for the
// Q_OBJECT parts to link.
TARNEL_TEST_MAIN(HttpsUpgradesTest)
#include "tst_https_upgrades.moc"
