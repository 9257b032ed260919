/*
 * Drives a browser window against a local test server to check that one filter list hides
 * elements, blocks requests and strips parameters on loaded pages. The list is written and read by
 * the shared filter before the window opens, since a page loaded earlier would be judged without
 * it. Tests then load pages under several host names, all on the server's port, and judge them by
 * computed styles, by the requests that reached the server and by what the shield shows. Window
 * and server serve the whole run, so request counts add up from one test to the next.
 */
#include "app/tarnel_browser.h"
#include "browsing/advanced_web_view.h"
#include "preferences/ad_block_off_sites_view.h"
#include "protection/ad_block_sites.h"
#include "protection/blocking_shield.h"
#include "protection/filter_lists.h"
#include "protection/protection_switches.h"
#include "protection/shared_filter.h"
#include "settings/settings_stores.h"
#include "support/files.h"
#include "support/modal_driver.h"
#include "support/open_window.h"
#include "support/tab_menus.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

using testsupport::OpenWindow;

namespace {

// Thirteen lines follow the comment line: eleven count as rules and the two procedural ones,
// :has-text and :upward, as skipped. initTestCase waits for exactly that tally, so adding or
// removing a line here means changing it there too.
const QByteArray hiding_list = "! element hiding as the lists write it\n"
                               "##.ad-box\n"
                               "news.tarnel.test##.promo\n"
                               "quiet.tarnel.test##.promo\n"
                               "~shop.tarnel.test##.sponsor\n"
                               "##.banner-ad\n"
                               "shop.tarnel.test#@#.banner-ad\n"
                               "tarnel.*##.entity-ad\n"
                               "news.tarnel.test##.label:has-text(Sponsored)\n"
                               "news.tarnel.test##.tile:upward(1)\n"
                               "@@||quiet.tarnel.test^$generichide\n"
                               "@@||bare.tarnel.test^$elemhide\n"
                               "/ad-image/*\n"
                               "$removeparam=utm_source\n";

// Every kind of element the list names, and one the page adds after it has
// loaded. The page's own script then throws out every style sheet it can
// reach and shows the generic ad again, as some sites do.
const QByteArray page_html =
    "<html><head><title>Boxes</title><style>div { display: block; }</style></head><body>"
    "<div id='generic' class='ad-box'>ad</div><div id='specific' class='promo'>promo</div>"
    "<div id='tilde' class='sponsor'>sponsor</div><div id='excepted' class='banner-ad'>banner</div>"
    "<div id='entity' class='entity-ad'>entity</div><div id='procedural' class='label'>Sponsored</div>"
    "<div id='upward'><div class='tile'>tile</div></div><div id='plain'>text</div>"
    "<script>addEventListener('load', () => {"
    "  const late = document.createElement('div'); late.id = 'late'; late.className = 'ad-box';"
    "  document.body.appendChild(late);"
    "  for (const s of document.querySelectorAll('style')) s.remove();"
    "  document.adoptedStyleSheets = [];"
    "  document.getElementById('generic').style.display = 'block';"
    "  document.title = 'Loaded';"
    "});</script></body></html>";

// Two images the list blocks, one it lets through, and one element it hides.
const QByteArray shielded_html = "<html><head><title>Shielded</title></head><body>"
                                 "<img src='/ad-image/a.png'><img src='/ad-image/b.png'><img src='/icon.png'>"
                                 "<div id='generic' class='ad-box'>ad</div></body></html>";

}  // namespace

// The lists' element-hiding rules hide what they name on the pages of the
// sites they name, judged by the page's own computed styles.
class ElementHidingTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;
    // A pointer, because the window may open only once the list is in force, and is closed in
    // cleanupTestCase rather than with the test object.
    std::unique_ptr<OpenWindow> window;
    // Loaded tabs by host name. The pointers are not deleted here, and they are of use only while
    // the window is open.
    QHash<QString, AdvancedWebView *> pages;

    // The page on `host`, loaded once and kept.
    AdvancedWebView *page_on(const QString &host)
    {
        // The 17 table rows name four hosts, so the table costs four page loads. A host is stored
        // only after its page has loaded; a failed load returns null and the next row for that
        // host tries again in a new tab.
        if (!pages.contains(host)) {
            auto *view = (*window)->add_new_tab(
                QUrl(QStringLiteral("http://%1:%2/boxes").arg(host).arg(server.port())));
            // The title changes from "Boxes" to "Loaded" in the last statement of the page's load
            // handler. Seeing it means the late element is in place and the page has already
            // thrown out the style sheets it can reach.
            if (!QTest::qWaitFor([view] { return view->title() == QLatin1String("Loaded"); }, 30000))
                return nullptr;
            pages.insert(host, view);
        }
        return pages.value(host);
    }

private slots:
    void initTestCase()
    {
        // The test server is addressed over plain http, so the setting goes off before any tab
        // opens, and the switches are read again after the store has changed.
        stores::open(stores::settings)->setValue(keys::https_only, false);
        reload_protection_switches();
        server.add_page("/boxes", page_html);
        server.add_page("/shielded", shielded_html);
        QVERIFY(QDir().mkpath(filter_lists_folder()));
        QVERIFY(testsupport::write_file(QDir(filter_lists_folder()).filePath(QStringLiteral("hiding.txt")), hiding_list));
        SharedFilter::instance().reload();
        // Gives an empty string as long as the list has no status yet, so the comparison below
        // simply tries again.
        const auto read = [] {
            for (const FilterListStatus &list : SharedFilter::instance().lists()) {
                if (list.path.endsWith(QLatin1String("hiding.txt")))
                    return QStringLiteral("%1 rules, %2 skipped").arg(list.rules).arg(list.skipped);
            }
            return QString();
        };
        // The call to reload() does not promise a finished filter, so its result is polled. If the
        // tally does not appear within a minute, initTestCase fails and Qt Test runs none of the
        // tests.
        QTRY_COMPARE_WITH_TIMEOUT(read(), QStringLiteral("11 rules, 2 skipped"), 60000);
        window = std::make_unique<OpenWindow>();
    }

    void cleanupTestCase() { window.reset(); }

    // The shield counts what the page lost; "Block Ads on This Site" lets
    // both the requests and the elements through on that site alone, and
    // Preferences gives the site back to the lists.
    void the_site_switch_turns_blocking_off_for_that_site_only()
    {
        // A failed load comes back as null for the caller to check, since QVERIFY cannot be used
        // in a lambda that returns a value.
        const auto open = [this](const QString &host) {
            auto *view = (*window)->add_new_tab(QUrl(QStringLiteral("http://%1:%2/shielded").arg(host).arg(server.port())));
            return testsupport::LoadWatcher(view).wait_ok() ? view : nullptr;
        };
        // A div has display "block" unless something hides it, so the answer is "none" with the
        // list's rule in force and "block" without it.
        const auto shown = [](QWebEngineView *view) {
            return testsupport::run_javascript(view->page(), QStringLiteral("getComputedStyle(document.getElementById('generic')).display"))
                .toString();
        };
        auto *shield = (*window)->findChild<BlockingShield *>();
        QVERIFY(shield);
        AdvancedWebView *view = open(QStringLiteral("switch.tarnel.test"));
        QVERIFY(view);
        QTRY_COMPARE_WITH_TIMEOUT(shield->toolTip(), QStringLiteral("2 requests and 1 element blocked on this page"), 10000);
        QCOMPARE(shield->text(), QStringLiteral("3"));
        // Blocked images must not reach the server at all. This also fixes the starting point of
        // zero for the counts of exactly one further down.
        QCOMPARE(server.request_count("/ad-image/a.png") + server.request_count("/ad-image/b.png"), 0);
        QCOMPARE(shown(view), QStringLiteral("none"));

        QTest::mouseClick(shield, Qt::LeftButton);
        // The click has to return with the menu still open for the menu to be found as the active
        // popup.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QVERIFY(menu->actions().constFirst()->text() == shield->toolTip());
        QVERIFY(testsupport::choose(menu, QStringLiteral("Block Ads on This Site")));
        // Nothing here reloads the page: choosing the entry must do it. The two images arriving at
        // the server for the first time show that it did.
        QTRY_COMPARE_WITH_TIMEOUT(server.request_count("/ad-image/a.png"), 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(server.request_count("/ad-image/b.png"), 1, 30000);
        // The reload may have ended before this watcher was attached, in which case it has nothing
        // to wait for and the page's title is accepted instead.
        QVERIFY(testsupport::LoadWatcher(view).wait_finished() || view->title() == QLatin1String("Shielded"));
        QTRY_COMPARE_WITH_TIMEOUT(shown(view), QStringLiteral("block"), 10000);
        QCOMPARE(shield->text(), QStringLiteral("Off"));

        // A second site on the same server keeps its blocking. The count stays at the one request
        // made by the first site's reload.
        AdvancedWebView *elsewhere = open(QStringLiteral("other.tarnel.test"));
        QVERIFY(elsewhere);
        QCOMPARE(shown(elsewhere), QStringLiteral("none"));
        QCOMPARE(server.request_count("/ad-image/a.png"), 1);

        // Set inside the dialog's callback and checked after the dialog has closed. It stays false
        // if the dialog does not show, a widget is missing or the list holds something else.
        bool removed = false;
        // Has to be armed before show_settings, because a modal dialog holds its caller until it
        // is closed.
        testsupport::when_modal_shows("PreferencesDialog", [&removed](QWidget *dialog) {
            auto *sites = dialog->findChild<QListWidget *>(QStringLiteral("AdBlockOffSites"));
            auto *view = dialog->findChild<AdBlockOffSitesView *>();
            if (sites && view && sites->count() == 1 && sites->item(0)->text() == QLatin1String("switch.tarnel.test")) {
                // Item views take mouse events on their viewport, so the row is selected by a
                // click at its centre there. The remove button then acts on that selection.
                QTest::mouseClick(sites->viewport(), Qt::LeftButton, {}, sites->visualItemRect(sites->item(0)).center());
                QTest::mouseClick(view->remove_button, Qt::LeftButton);
                // An empty list still has one row, the text "None". The count is therefore 1
                // before and after, and the text has to be compared as well.
                removed = sites->count() == 1 && sites->item(0)->text() == QLatin1String("None");
            }
            // Stands outside the condition so that the dialog closes even when the checks failed;
            // otherwise show_settings would not return and the test would hang.
            static_cast<QDialog *>(dialog)->reject();
        });
        (*window)->tab_widget->setCurrentWidget(view);
        (*window)->show_settings();
        QVERIFY(removed);
        // The page on show was loaded while blocking was off, so the lists act on it again only
        // after a reload. The request count then stays at one.
        view->reload();
        QVERIFY(testsupport::LoadWatcher(view).wait_ok());
        QCOMPARE(shown(view), QStringLiteral("none"));
        QCOMPARE(server.request_count("/ad-image/a.png"), 1);
    }

    // The sheets of a document are those of its own address, whatever the tab
    // showed before: typed, then Back and Forward, between two sites (other
    // registrable domains) that the engine shows in processes of their own.
    void the_sheets_follow_the_tab_from_site_to_site()
    {
        auto *view = (*window)->add_new_tab(QUrl(QStringLiteral("http://news.tarnel.test:%1/boxes").arg(server.port())));
        const auto display = [view](const QString &element) {
            return testsupport::run_javascript(view->page(),
                                               QStringLiteral("getComputedStyle(document.getElementById('%1')).display").arg(element))
                .toString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Loaded"), 30000);
        QCOMPARE(display(QStringLiteral("specific")), QStringLiteral("none"));
        const QString elsewhere = QStringLiteral("shop.tarnel.example");
        const QStringList steps{QStringLiteral("elsewhere"), QStringLiteral("back"), QStringLiteral("forward")};
        for (const QString &step : steps) {
            // Made before the navigation starts, so that a fast Back or Forward cannot finish
            // unnoticed.
            testsupport::LoadWatcher loaded(view);
            if (step == QLatin1String("elsewhere"))
                view->load(QUrl(QStringLiteral("http://%1:%2/boxes").arg(elsewhere).arg(server.port())));
            else
                view->triggerPageAction(step == QLatin1String("back") ? QWebEnginePage::Back : QWebEnginePage::Forward);
            QVERIFY2(loaded.wait_ok(), qPrintable(step));
            // The tab goes from news to elsewhere, back to news and forward to elsewhere, so only
            // the middle step ends on news.
            const bool on_news = step == QLatin1String("back");
            QCOMPARE(view->url().host(), on_news ? QStringLiteral("news.tarnel.test") : elsewhere);
            QTRY_COMPARE(testsupport::run_javascript(view->page(), QStringLiteral("document.title")).toString(),
                         QStringLiteral("Loaded"));
            // The .promo rule names news alone: a sheet left over from news would still hide the
            // element elsewhere. The generic element is hidden on both sites, which catches a
            // document that got no sheet.
            QCOMPARE(display(QStringLiteral("specific")), on_news ? QStringLiteral("none") : QStringLiteral("block"));
            QCOMPARE(display(QStringLiteral("generic")), QStringLiteral("none"));
        }
    }

    // A private window's choice lasts while the browser runs and is never written.
    void a_private_choice_is_not_kept()
    {
        // The choice is made for private windows, so ordinary ones go on blocking on the same
        // host.
        AdBlockSites::instance().set_blocking(QStringLiteral("private.tarnel.test"), false, true);
        QVERIFY(!AdBlockSites::instance().blocks_on(QStringLiteral("private.tarnel.test"), true));
        QVERIFY(AdBlockSites::instance().blocks_on(QStringLiteral("private.tarnel.test"), false));
        // Also needs the site-switch test, which runs earlier, to have removed its own site again.
        QVERIFY(AdBlockSites::instance().sites_off().isEmpty());
        QVERIFY(stores::open(stores::settings)->value(QStringLiteral("ad_block_off/private.tarnel.test")).isNull());
    }

    // Tracking parameters leave neither the page's address nor its requests.
    void tracking_parameters_are_taken_off_before_requests_leave()
    {
        server.add_page("/tracked", "<html><head><title>Tracked</title></head><body>"
                                    "<img src='/icon.png?utm_source=mail&size=16'></body></html>");
        const QUrl address(QStringLiteral("http://news.tarnel.test:%1/tracked?utm_source=mail&id=3").arg(server.port()));
        auto *view = (*window)->add_new_tab(address);
        QVERIFY(testsupport::LoadWatcher(view).wait_ok());
        QCOMPARE(view->url().query(), QStringLiteral("id=3"));
        QTRY_COMPARE_WITH_TIMEOUT((*window)->url_bar->text(),
                                  QStringLiteral("http://news.tarnel.test:%1/tracked?id=3").arg(server.port()), 10000);
        // The image is asked for separately from the page, so the log is read only once that
        // request has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(server.request_count("/icon.png") > 0, 10000);
        QStringList targets;
        for (const testsupport::RecordedRequest &request : server.requests())
            targets << QString::fromStdString(request.target);
        // Searches the targets of the whole run joined together, so one stray parameter in any
        // request fails the test. The two checks after it make sure the other parameters, id and
        // size, survived.
        QVERIFY2(!targets.join(' ').contains(QLatin1String("utm_source")), qPrintable(targets.join(' ')));
        QVERIFY(targets.contains(QStringLiteral("/tracked?id=3")));
        QVERIFY(targets.contains(QStringLiteral("/icon.png?size=16")));
    }

    void elements_are_hidden_as_the_rules_say_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("element");
        QTest::addColumn<bool>("hidden");
        // The page sets this element's inline display to "block" after removing its style sheets,
        // so it stays hidden only through a sheet that the page cannot reach and that outranks
        // inline styles.
        QTest::newRow("generic") << "news.tarnel.test" << "generic" << true;
        QTest::newRow("added by the page after load") << "news.tarnel.test" << "late" << true;
        QTest::newRow("named for the site") << "news.tarnel.test" << "specific" << true;
        QTest::newRow("named for another site") << "shop.tarnel.test" << "specific" << false;
        QTest::newRow("everywhere but ~site, elsewhere") << "news.tarnel.test" << "tilde" << true;
        QTest::newRow("everywhere but ~site, there") << "shop.tarnel.test" << "tilde" << false;
        QTest::newRow("generic, excepted elsewhere") << "news.tarnel.test" << "excepted" << true;
        QTest::newRow("generic, excepted with #@#") << "shop.tarnel.test" << "excepted" << false;
        QTest::newRow("generic, beside the exception") << "shop.tarnel.test" << "generic" << true;
        QTest::newRow("entity site.*") << "news.tarnel.test" << "entity" << true;
        // A rule that is skipped must not act in part: hiding every .label without testing its
        // text would hide too much.
        QTest::newRow("procedural :has-text skipped") << "news.tarnel.test" << "procedural" << false;
        QTest::newRow("procedural :upward skipped") << "news.tarnel.test" << "upward" << false;
        QTest::newRow("nothing named") << "news.tarnel.test" << "plain" << false;
        // The exception turns off rules that name no site, while the .promo rule written for this
        // host keeps working.
        QTest::newRow("$generichide: generic shown") << "quiet.tarnel.test" << "generic" << false;
        QTest::newRow("$generichide: site's own hidden") << "quiet.tarnel.test" << "specific" << true;
        // Here both kinds go: the generic rule and tarnel.*, which would otherwise cover
        // bare.tarnel.test.
        QTest::newRow("$elemhide: generic shown") << "bare.tarnel.test" << "generic" << false;
        QTest::newRow("$elemhide: entity shown") << "bare.tarnel.test" << "entity" << false;
    }

    void elements_are_hidden_as_the_rules_say()
    {
        QFETCH(QString, host);
        QFETCH(QString, element);
        QFETCH(bool, hidden);
        AdvancedWebView *view = page_on(host);
        QVERIFY(view);
        const QVariant display = testsupport::run_javascript(
            view->page(), QStringLiteral("getComputedStyle(document.getElementById('%1')).display").arg(element));
        // Compares with "block" rather than merely with not "none": a missing element makes the
        // script fail and gives an empty string, which matches neither.
        QCOMPARE(display.toString(), hidden ? QStringLiteral("none") : QStringLiteral("block"));
    }
};

// Q_OBJECT stands in a .cpp file, so the moc output has to be included below the class.
TARNEL_TEST_MAIN(ElementHidingTest)
#include "tst_element_hiding.moc"
