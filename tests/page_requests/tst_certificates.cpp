// Sites whose certificate the browser does not trust: the page that says why,
// "Proceed" for this run only, and the indicator that says "not secure".
#include "app/tarnel_browser.h"
#include "app/theme_icon.h"
#include "browsing/advanced_web_view.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QWebEngineView>

// Lets a Certificate be a column of a test table: QTest::addColumn and QFETCH pass values through
// Qt's meta-type system. The macro has to stand outside every namespace and ahead of the first
// use.
Q_DECLARE_METATYPE(testsupport::Certificate)

using testsupport::Certificate;
using testsupport::OpenWindow;

namespace {

// In milliseconds, and an upper limit: a QTRY wait ends as soon as its condition holds.
constexpr int web_timeout = 30000;

// Set for a browser this test starts again on its own home folder.
constexpr char restart_home[] = "TARNEL_TEST_RESTART_HOME";
// Hands the site's address to the second browser. a_restart_asks_again() takes a value here as the
// sign that it runs in that second process.
constexpr char restart_address[] = "TARNEL_TEST_RESTART_ADDRESS";

// An element that is missing reads as empty text instead of raising a script error: `{}` has no
// textContent, so the last `||` yields ''. The id is pasted between single quotes and must not
// hold one itself.
QString text_of(QWebEngineView *view, const QString &id)
{
    return testsupport::run_javascript(
               view->page(), QStringLiteral("(document.getElementById('%1') || {}).textContent || ''").arg(id))
        .toString();
}

// An image and not the pixmap, because QImage compares by content and QPixmap has no such
// comparison.
QImage indicator_image(TarnelBrowser *window)
{
    return window->security_indicator->pixmap(Qt::ReturnByValue).toImage();
}

// Image equality includes the size, so 16 by 16 has to agree with what the indicator shows.
QImage icon_image(const QString &name)
{
    return theme_icon(name).pixmap(16, 16).toImage();
}

// "Advanced", then "Proceed to … (unsafe)", clicked as a person does.
void proceed(QWebEngineView *view)
{
    // A failed check in this helper returns from the helper alone; the calling test goes on, with
    // the failure recorded.
    QVERIFY(testsupport::click_element(view, QStringLiteral("document.querySelector('#advanced summary')")));
    // The link sits inside the closed "Advanced" part and has no place on the page to click until
    // that part is open.
    QTRY_VERIFY(testsupport::run_javascript(view->page(), QStringLiteral("document.getElementById('advanced').open"))
                    .toBool());
    // The link may lie below the fold: scrolled to, as a person would.
    testsupport::run_javascript(view->page(),
                                QStringLiteral("document.getElementById('proceed').scrollIntoView({block: 'center'})"));
    QVERIFY(testsupport::click_element(view, QStringLiteral("document.getElementById('proceed')")));
}

// Waits for the title, then reads the rest at once. The load must already be under way in the
// current tab of `window`. `reason` may be a fragment of the sentence on the page.
void expect_certificate_page(TarnelBrowser *window, const QUrl &address, const QString &reason)
{
    QWebEngineView *view = window->current_web_view();
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Connection not secure"), web_timeout);
    QCOMPARE(window->windowTitle(), QStringLiteral("Connection not secure - Tarnel Browser"));
    const QString said = text_of(view, QStringLiteral("reason"));
    QVERIFY2(said.contains(reason), qPrintable(said));
    QVERIFY2(said.contains(testsupport::secure_host), qPrintable(said));
    // The address bar keeps the address the user asked for while the certificate page stands in
    // for the site.
    QCOMPARE(window->url_bar->text(), address.toString());
}

}  // namespace

// Runs in two processes: in full in the first browser, and as a_restart_asks_again() alone in the
// one that test starts. The variable restart_home tells the two apart.
class CertificatesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A restarted browser works on the home folder of the one before.
        const QByteArray home = qgetenv(restart_home);
        if (!home.isEmpty()) {
            // Copied before the loop, which overwrites HOME as well.
            const QByteArray own_home = qgetenv("HOME");
            // Swaps the front of each path. With own home /tmp/b and first home /tmp/a,
            // /tmp/b/config becomes /tmp/a/config; HOME itself has nothing left after the cut and
            // becomes /tmp/a. This holds for paths that begin with the own home folder.
            for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "HOME"})
                qputenv(name, home + qgetenv(name).mid(own_home.size()));
            return;
        }
        testsupport::store_home_page(QUrl(QStringLiteral("about:blank")));
    }

    // The reason for the expired certificate stops before the date, so the test does not depend on
    // how or which date is written.
    void the_page_says_why_and_proceeding_marks_the_site_not_secure_data()
    {
        QTest::addColumn<Certificate>("certificate");
        QTest::addColumn<QString>("reason");
        QTest::newRow("signed by itself") << Certificate::SelfSigned
                                          << "not issued by an authority this browser trusts";
        QTest::newRow("expired") << Certificate::Expired << "It expired on";
    }

    void the_page_says_why_and_proceeding_marks_the_site_not_secure()
    {
        if (!qEnvironmentVariableIsEmpty(restart_home))
            QSKIP("only in the first browser");
        QFETCH(Certificate, certificate);
        QFETCH(QString, reason);
        // Declared before the window, so the window is destroyed first and does not outlive the
        // server it loads from.
        testsupport::TestServer server(certificate);
        const QUrl address = server.titled(QStringLiteral("Secret"));
        OpenWindow window;
        window->current_web_view()->load(address);
        expect_certificate_page(window.get(), address, reason);
        // The page was held back before any request for it went out, not merely hidden after it
        // arrived.
        QCOMPARE(server.request_count("/title/Secret"), 0);

        QWebEngineView *view = window->current_web_view();
        proceed(view);
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Secret"), web_timeout);
        QCOMPARE(view->url(), address);
        // If the icon theme gave the same picture for both names, the comparison below would prove
        // nothing.
        QVERIFY(icon_image(QStringLiteral("security-low")) != icon_image(QStringLiteral("security-high")));
        QCOMPARE(indicator_image(window.get()), icon_image(QStringLiteral("security-low")));

        // The exception holds for the rest of the run, in other tabs too,
        // and still says "not secure".
        view = window->add_new_tab(server.titled(QStringLiteral("Again")));
        // The title arrives without a second proceed(), so the exception was applied unasked.
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Again"), web_timeout);
        QCOMPARE(indicator_image(window.get()), icon_image(QStringLiteral("security-low")));

        // A private window keeps exceptions of its own.
        OpenWindow private_window(true);
        private_window->current_web_view()->load(address);
        expect_certificate_page(private_window.get(), address, reason);
    }

    void go_back_leaves_the_site()
    {
        if (!qEnvironmentVariableIsEmpty(restart_home))
            QSKIP("only in the first browser");
        // Gives the tab an earlier page for the button to return to.
        testsupport::TestServer plain;
        testsupport::TestServer server(Certificate::SelfSigned);
        OpenWindow window;
        QWebEngineView *view = window->current_web_view();
        view->load(plain.titled(QStringLiteral("Before")));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Before"), web_timeout);
        const QUrl address = server.titled(QStringLiteral("Secret"));
        view->load(address);
        expect_certificate_page(window.get(), address, QStringLiteral("not issued by an authority"));
        QVERIFY(testsupport::click_element(view, QStringLiteral("document.getElementById('back')")));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Before"), web_timeout);
    }

    // A page of the web cannot press "Proceed" for the user: it does not
    // know the certificate page's token.
    void a_page_cannot_proceed_on_its_own()
    {
        if (!qEnvironmentVariableIsEmpty(restart_home))
            QSKIP("only in the first browser");
        testsupport::TestServer server(Certificate::SelfSigned);
        testsupport::TestServer plain;
        plain.add_page("/sneaky", QStringLiteral("<html><head><title>Sneaky</title></head><body><a id=\"go\" "
                                                 "href=\"tarnel-certificate:proceed/guess\">go</a></body></html>")
                                      .toUtf8());
        OpenWindow window;
        QWebEngineView *view = window->current_web_view();
        const QUrl address = server.titled(QStringLiteral("Secret"));
        view->load(address);
        // The certificate page is shown first, so there is a real refusal that the guessed link
        // could try to override.
        expect_certificate_page(window.get(), address, QStringLiteral("not issued by an authority"));
        view->load(plain.url(QStringLiteral("/sneaky")));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Sneaky"), web_timeout);
        QVERIFY(testsupport::click_element(view, QStringLiteral("document.getElementById('go')")));
        // Nothing signals that a click had no effect, so the test allows a second for a navigation
        // to show itself.
        QTest::qWait(1000);
        QCOMPARE(view->title(), QStringLiteral("Sneaky"));
        QCOMPARE(server.request_count("/title/Secret"), 0);
    }

    // Nothing of an exception outlives the browser: started again on the
    // same home folder, it asks again.
    void a_restart_asks_again()
    {
        const QByteArray restarted_address = qgetenv(restart_address);
        if (!restarted_address.isEmpty()) {
            OpenWindow window;
            const QUrl address(QString::fromUtf8(restarted_address));
            window->current_web_view()->load(address);
            expect_certificate_page(window.get(), address, QStringLiteral("not issued by an authority"));
            // Ends the second browser's part here; going on would start yet another process.
            return;
        }
        testsupport::TestServer server(Certificate::SelfSigned);
        const QUrl address = server.titled(QStringLiteral("Secret"));
        {
            // The inner block closes this window before the second browser starts on the same home
            // folder.
            OpenWindow window;
            window->current_web_view()->load(address);
            expect_certificate_page(window.get(), address, QStringLiteral("not issued by an authority"));
            proceed(window->current_web_view());
            QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("Secret"), web_timeout);
        }
        QProcess restarted;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(restart_home), QString::fromLocal8Bit(qgetenv("HOME")));
        environment.insert(QString::fromLatin1(restart_address), address.toString());
        restarted.setProcessEnvironment(environment);
        restarted.setProcessChannelMode(QProcess::ForwardedChannels);
        // The same test program, told to run this one function; initTestCase() still runs before
        // it and moves it to the first home folder.
        restarted.start(QCoreApplication::applicationFilePath(), {QStringLiteral("a_restart_asks_again")});
        // Far above the page limit of 30 seconds. The server lives in this process and has to stay
        // up until the second browser is done.
        QVERIFY(restarted.waitForFinished(120000));
        // A QTest program exits with its number of failures, so 0 means the certificate page came
        // up again.
        QCOMPARE(restarted.exitCode(), 0);
    }
};

TARNEL_TEST_MAIN(CertificatesTest)
#include "tst_certificates.moc"
