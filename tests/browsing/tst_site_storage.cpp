// Cookies and site storage of ordinary windows are there again when the
// browser starts anew; those of a private window are nowhere.
#include "app/tarnel_browser.h"
#include "browsing/browser_profile.h"
#include "support/files.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"

#include <QDir>
#include <QProcess>
#include <QUrlQuery>
#include <QWebEngineView>

using testsupport::OpenWindow;

namespace {

constexpr int web_timeout = 30000;

// Sets a cookie and a localStorage value named after the query's `who`.
const QByteArray keep_page = R"(<html><head><title>Keeping</title></head><body><script>
const who = new URLSearchParams(location.search).get('who');
document.cookie = who + '-cookie=' + who + '-c00kie-value; max-age=86400';
localStorage.setItem(who + '-stored', who + '-st0red-value');
document.title = 'Kept';
</script></body></html>)";

// Tells the server what the site finds of itself.
const QByteArray check_page = R"(<html><head><title>Checking</title></head><body><script>
const found = new URLSearchParams();
found.set('cookies', document.cookie);
found.set('stored', JSON.stringify(Object.assign({}, localStorage)));
fetch('/report?' + found.toString());
</script></body></html>)";

}  // namespace

// One server in this process serves both the windows opened here and the browser program started
// later. Cookies and localStorage belong to an origin, so both must see the same host and port for
// the second to find what the first kept.
class SiteStorageTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

    // The page sets its title to Kept in its last statement, after the cookie and the localStorage
    // value. Waiting for that title therefore proves that both writes were made before the caller
    // goes on to close the window.
    void keep_in(TarnelBrowser *window, const QString &who)
    {
        QUrl address = server.url(QStringLiteral("/keep"));
        address.setQuery(QStringLiteral("who=") + who);
        window->navigate_to_url(address);
        QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("Kept"), web_timeout);
    }

    // The query of the browser program's report, once it has made one.
    QUrlQuery report() const
    {
        for (const testsupport::RecordedRequest &request : server.requests()) {
            // The query is decoded before it is split into pairs. A pair is split at its first
            // '=', so `cookies=ordinary-cookie=ordinary-c00kie-value` still gives the key
            // `cookies` and the rest as its value.
            if (request.path == "/report")
                return QUrlQuery(QUrl(QString::fromStdString(request.target)).query(QUrl::FullyDecoded));
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        server.add_page("/keep", keep_page);
        server.add_page("/check", check_page);
        // The content of the answer does not matter, since the test reads the recorded request.
        server.add_page("/report", "");
    }

    void an_ordinary_windows_site_data_outlives_the_browser_and_a_private_ones_does_not()
    {
        {
            OpenWindow ordinary;
            keep_in(ordinary.get(), QStringLiteral("ordinary"));
            OpenWindow secret(true);
            keep_in(secret.get(), QStringLiteral("private"));
            // Both windows are closed, and the block has ended, before the profile they used is
            // closed below.
            secret.close_and_wait();
            ordinary.close_and_wait();
        }
        // As the browser does when it ends.
        close_browser_profile();

        // A process of its own has none of this one's memory, so whatever it reports must have
        // come from disk.
        QProcess browser;
        browser.setProgram(QStringLiteral(TARNEL_BROWSER_EXECUTABLE));
        browser.setArguments({QStringLiteral("--splash-ms=0"), server.url(QStringLiteral("/check")).toString()});
        browser.setProcessChannelMode(QProcess::ForwardedChannels);
        browser.start();
        QVERIFY(browser.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(server.request_count("/report") > 0, 60000);
        // The report has already arrived, so the program need not end in good order. Waiting for
        // its end keeps it from writing while the files are searched below.
        browser.kill();
        QVERIFY(browser.waitForFinished());

        const QUrlQuery found = report();
        const QString cookies = found.queryItemValue(QStringLiteral("cookies"), QUrl::FullyDecoded);
        const QString stored = found.queryItemValue(QStringLiteral("stored"), QUrl::FullyDecoded);
        // The exact comparison covers the private window too: a cookie of its own would make the
        // text longer.
        QCOMPARE(cookies, QStringLiteral("ordinary-cookie=ordinary-c00kie-value"));
        QCOMPARE(stored, QStringLiteral("{\"ordinary-stored\":\"ordinary-st0red-value\"}"));
        for (const QString &secret : {QStringLiteral("private-c00kie-value"), QStringLiteral("private-st0red-value")})
            QVERIFY2(testsupport::files_holding(QDir::homePath(), secret).isEmpty(), qPrintable(secret));
    }
};

TARNEL_TEST_MAIN(SiteStorageTest)
#include "tst_site_storage.moc"
