#include "app/tarnel_browser.h"
#include "browsing/advanced_web_view.h"
#include "browsing/browser_profile.h"
#include "preferences/preferences_dialog.h"
#include "protection/filter_lists.h"
#include "protection/protection_switches.h"
#include "protection/shared_filter.h"
#include "settings/data_locations.h"
#include "settings/settings_stores.h"
#include "support/files.h"
#include "support/modal_driver.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

using testsupport::OpenWindow;
using testsupport::title_in_new_tab;

namespace {

void store(const QString &key, const QVariant &value)
{
    stores::open(stores::settings)->setValue(key, value);
    reload_protection_switches();
}

// The window's view once its home page shows; every address the view shows
// after that is added to `shown`.
QWebEngineView *view_after_home(TarnelBrowser *window, QList<QUrl> *shown)
{
    auto *view = window->current_web_view();
    if (!QTest::qWaitFor([view] { return view->title() == QLatin1String("Home"); }, 30000))
        qWarning("the home page never showed");
    QObject::connect(view, &QWebEngineView::urlChanged, view, [shown](const QUrl &url) { *shown << url; });
    return view;
}

}  // namespace

class ProtectionSwitchesTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

    QString on_localhost(const QString &path) const
    {
        return QStringLiteral("http://localhost:%1%2").arg(server.port()).arg(path);
    }

    // The test server under a host name that is not loopback.
    QUrl on_test_host(const QString &host, const QString &path) const
    {
        return QUrl(QStringLiteral("http://%1:%2%3").arg(host).arg(server.port()).arg(path));
    }

    // Loads a page with the image and a control image and tells whether the
    // image was asked for. Once the page has loaded and the control image
    // arrived, a request that was let through has been made too; the server
    // may log it a moment later, so a wait is granted when it is expected.
    bool image_requested(TarnelBrowser *window, const QString &image, bool expected,
                         const QString &page_host = QString())
    {
        static int page = 0;
        const std::string path = "/with-image/" + std::to_string(++page);
        const std::string control = "/img/control-" + std::to_string(page) + ".png";
        server.add_page(path, QStringLiteral("<html><head><title>Image</title></head><body><img src=\"%1\">"
                                             "<img src=\"%2\"></body></html>")
                                  .arg(image, QString::fromStdString(control)).toUtf8());
        const QString page_path = QString::fromStdString(path);
        auto *view = window->add_new_tab(page_host.isEmpty() ? server.url(page_path) : on_test_host(page_host, page_path));
        testsupport::LoadWatcher(view).wait_finished();
        const std::string image_path = (image.startsWith(QLatin1String("http")) ? QUrl(image) : server.url(image))
                                           .path().toStdString();
        const auto arrived = [&] { return server.request_count(control) == 1 && server.request_count(image_path) > 0; };
        if (!QTest::qWaitFor([&] { return server.request_count(control) == 1; }, 30000))
            qWarning("the control image never arrived");
        return expected ? QTest::qWaitFor(arrived, 10000) : arrived();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(testsupport::write_block_lists("localhost\n", "ad-banner\n"));
        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
        // As in the program, a window prepares the default profile's storage
        // before anything else uses the profile.
        OpenWindow().close_and_wait();
    }

    void init()
    {
        stores::open(stores::settings)->clear();
        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
        reload_protection_switches();
        browser_profile()->cookieStore()->deleteAllCookies();
    }

    void adblock_off_through_the_preferences_lets_rules_pass()
    {
        OpenWindow window;
        OpenWindow other;
        QVERIFY(!image_requested(window.get(), "/img/ad-banner-1.png", false));
        bool saved = false;
        testsupport::when_modal_shows("PreferencesDialog", [&saved](QWidget *dialog) {
            auto *preferences = static_cast<PreferencesDialog *>(dialog);
            preferences->adblock_box->setChecked(false);
            preferences->save_button->click();
            saved = true;
        });
        window->show_settings();
        QVERIFY(saved);
        // Saved in one window, it holds in every window at once.
        QVERIFY(image_requested(other.get(), "/img/ad-banner-2.png", true));
    }

    // A list in the standard syntax, added to the list folder while the
    // browser runs: its third-party rule blocks the image on a page of
    // another site and not on its own site, and its exception lets one through.
    void filter_lists_block_third_party_images_but_not_exceptions()
    {
        store(keys::https_only, false);
        QVERIFY(QDir().mkpath(filter_lists_folder()));
        QVERIFY(testsupport::write_file(QDir(filter_lists_folder()).filePath(QStringLiteral("mine.txt")),
                                        "! my list\n||ads.tarnel.test^$third-party,image\n"
                                        "@@||ads.tarnel.test^*/let-through/\nexample.com##+js(noop)\n"));
        SharedFilter::instance().reload();
        const auto mine = [] {
            for (const FilterListStatus &list : SharedFilter::instance().lists()) {
                if (list.path.endsWith(QLatin1String("mine.txt")))
                    return QStringLiteral("%1 rules, %2 skipped").arg(list.rules).arg(list.skipped);
            }
            return QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(mine(), QStringLiteral("2 rules, 1 skipped"), 30000);

        OpenWindow window;
        const auto ad = [this](const char *path) { return on_test_host(QStringLiteral("ads.tarnel.test"), QLatin1String(path)).toString(); };
        QVERIFY(!image_requested(window.get(), ad("/img/third-1.png"), false));
        QVERIFY(image_requested(window.get(), ad("/let-through/third-2.png"), true));
        QVERIFY(image_requested(window.get(), ad("/img/own-3.png"), true, QStringLiteral("www.tarnel.test")));
        store(keys::adblock, false);
        QVERIFY(image_requested(window.get(), ad("/img/third-4.png"), true));
    }

    void safe_browsing_off_lets_listed_hosts_load()
    {
        OpenWindow window;
        QVERIFY(!image_requested(window.get(), on_localhost("/img/listed-1.png"), false));
        store(keys::safe_browsing, false);
        QVERIFY(image_requested(window.get(), on_localhost("/img/listed-2.png"), true));
        testsupport::SeenMessage warning;
        testsupport::accept_next_message_box(&warning);
        window->url_bar->setText(on_localhost("/title/Listed"));
        QTest::keyClick(window->url_bar, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("Listed"), 30000);
        QVERIFY(!warning.shown);
    }

    void cookie_policies_data()
    {
        QTest::addColumn<QString>("policy");
        QTest::addColumn<QString>("first_party");
        QTest::addColumn<QString>("third_party");
        // Allowing all still leaves third-party cookies to the engine's own
        // rules, which refuse them for pages on plain HTTP.
        QTest::newRow("allow all") << "Allow all cookies" << "first%1=1" << "";
        QTest::newRow("block third-party") << "Block third-party cookies" << "first%1=1" << "no cookies";
        QTest::newRow("block all") << "Block all cookies" << "no cookies" << "no cookies";
    }

    void cookie_policies()
    {
        QFETCH(QString, policy);
        QFETCH(QString, first_party);
        QFETCH(QString, third_party);
        static int round = 0;
        ++round;
        store(keys::safe_browsing, false);  // localhost is listed in this test's files
        store(keys::cookies_policy, policy);
        OpenWindow window;
        // A page on 127.0.0.1 whose frame on localhost sets a cookie: third party.
        const std::string framing = "/framing/" + std::to_string(round);
        server.add_page(framing, QStringLiteral("<html><head><title>Framing</title></head><body>"
                                                "<iframe src=\"%1\"></iframe></body></html>")
                                     .arg(on_localhost(QStringLiteral("/cookie/set/third%1/1").arg(round)))
                                     .toUtf8());
        title_in_new_tab(window.get(), server.url(QString::fromStdString(framing)));
        QTRY_COMPARE_WITH_TIMEOUT(server.request_count("/cookie/set/third" + std::to_string(round) + "/1"), 1, 30000);
        if (!third_party.isEmpty())
            QCOMPARE(title_in_new_tab(window.get(), QUrl(on_localhost("/cookie/show"))), third_party.arg(round));

        title_in_new_tab(window.get(), server.url(QStringLiteral("/cookie/set/first%1/1").arg(round)));
        QCOMPARE(title_in_new_tab(window.get(), server.url("/cookie/show")), first_party.arg(round));
    }

    void do_not_track_is_sent_exactly_when_on()
    {
        OpenWindow window;
        const auto dnt_of = [&](const std::string &path) {
            for (const auto &request : server.requests()) {
                if (request.path == path) {
                    const auto header = request.headers.find("DNT");
                    return header == request.headers.end() ? std::string("absent") : header->second;
                }
            }
            return std::string("not requested");
        };
        title_in_new_tab(window.get(), server.titled("TrackOff"));
        QCOMPARE(QString::fromStdString(dnt_of("/title/TrackOff")), QStringLiteral("absent"));
        store(keys::do_not_track, true);
        title_in_new_tab(window.get(), server.titled("TrackOn"));
        QCOMPARE(QString::fromStdString(dnt_of("/title/TrackOn")), QStringLiteral("1"));
    }

    void https_is_tried_first_and_given_up_for_a_host_that_fails()
    {
        OpenWindow window;
        QList<QUrl> shown;
        auto *view = view_after_home(window.get(), &shown);
        // The test server speaks no TLS, so the secure attempt fails.
        const QUrl plain = on_test_host(QStringLiteral("one.tarnel.test"), QStringLiteral("/title/Upgraded"));
        QUrl secure = plain;
        secure.setScheme(QStringLiteral("https"));
        window->navigate_to_url(plain);
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Upgraded"), 30000);
        QCOMPARE(view->url(), plain);
        QVERIFY2(shown.contains(secure), qPrintable(QUrl::toStringList(shown).join(QLatin1Char(' '))));

        shown.clear();
        window->navigate_to_url(on_test_host(QStringLiteral("one.tarnel.test"), QStringLiteral("/title/Again")));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Again"), 30000);
        window->navigate_to_url(server.titled(QStringLiteral("Loopback")));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Loopback"), 30000);
        for (const QUrl &url : shown)
            QCOMPARE(url.scheme(), QStringLiteral("http"));
    }

    void https_only_off_loads_plain_http()
    {
        store(keys::https_only, false);
        OpenWindow window;
        QList<QUrl> shown;
        auto *view = view_after_home(window.get(), &shown);
        const QUrl plain = on_test_host(QStringLiteral("two.tarnel.test"), QStringLiteral("/title/Plain"));
        window->navigate_to_url(plain);
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Plain"), 30000);
        QCOMPARE(shown, QList<QUrl>{plain});
    }

    void a_secure_attempt_left_for_another_page_does_not_fall_back()
    {
        // A host that takes the connection and never answers: the secure
        // attempt hangs until the user goes elsewhere.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> connections;
        connect(&silent, &QTcpServer::newConnection, &silent,
                [&] { while (QTcpSocket *socket = silent.nextPendingConnection()) connections << socket; });
        OpenWindow window;
        QList<QUrl> shown;
        auto *view = view_after_home(window.get(), &shown);
        const QUrl plain(QStringLiteral("http://three.tarnel.test:%1/").arg(silent.serverPort()));
        window->navigate_to_url(plain);
        QTRY_COMPARE_WITH_TIMEOUT(connections.size(), 1, 30000);

        window->navigate_to_url(server.titled(QStringLiteral("Elsewhere")));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Elsewhere"), 30000);
        // Once the engine has dropped the abandoned connection, nothing of
        // that load is left to replace the page shown.
        QTRY_COMPARE_WITH_TIMEOUT(connections.front()->state(), QAbstractSocket::UnconnectedState, 30000);
        QCoreApplication::processEvents();
        QCOMPARE(view->url(), server.titled(QStringLiteral("Elsewhere")));
        QCOMPARE(connections.size(), 1);
        QVERIFY(!shown.contains(plain));
    }
};

TARNEL_TEST_MAIN(ProtectionSwitchesTest)
#include "tst_protection_switches.moc"
