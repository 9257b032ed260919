#include "app/tarnel_browser.h"
#include "browsing/advanced_web_view.h"
#include "protection/filter_lists.h"
#include "protection/protection_switches.h"
#include "protection/shared_filter.h"
#include "settings/settings_stores.h"
#include "support/files.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"

#include <QDir>
#include <QHash>

using testsupport::OpenWindow;

namespace {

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
                               "@@||bare.tarnel.test^$elemhide\n";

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

}  // namespace

// The lists' element-hiding rules hide what they name on the pages of the
// sites they name, judged by the page's own computed styles.
class ElementHidingTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;
    std::unique_ptr<OpenWindow> window;
    QHash<QString, AdvancedWebView *> pages;

    // The page on `host`, loaded once and kept.
    AdvancedWebView *page_on(const QString &host)
    {
        if (!pages.contains(host)) {
            auto *view = (*window)->add_new_tab(
                QUrl(QStringLiteral("http://%1:%2/boxes").arg(host).arg(server.port())));
            if (!QTest::qWaitFor([view] { return view->title() == QLatin1String("Loaded"); }, 30000))
                return nullptr;
            pages.insert(host, view);
        }
        return pages.value(host);
    }

private slots:
    void initTestCase()
    {
        stores::open(stores::settings)->setValue(keys::https_only, false);
        reload_protection_switches();
        server.add_page("/boxes", page_html);
        QVERIFY(QDir().mkpath(filter_lists_folder()));
        QVERIFY(testsupport::write_file(QDir(filter_lists_folder()).filePath(QStringLiteral("hiding.txt")), hiding_list));
        SharedFilter::instance().reload();
        const auto read = [] {
            for (const FilterListStatus &list : SharedFilter::instance().lists()) {
                if (list.path.endsWith(QLatin1String("hiding.txt")))
                    return QStringLiteral("%1 rules, %2 skipped").arg(list.rules).arg(list.skipped);
            }
            return QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(read(), QStringLiteral("9 rules, 2 skipped"), 60000);
        window = std::make_unique<OpenWindow>();
    }

    void cleanupTestCase() { window.reset(); }

    void elements_are_hidden_as_the_rules_say_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("element");
        QTest::addColumn<bool>("hidden");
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
        QTest::newRow("procedural :has-text skipped") << "news.tarnel.test" << "procedural" << false;
        QTest::newRow("procedural :upward skipped") << "news.tarnel.test" << "upward" << false;
        QTest::newRow("nothing named") << "news.tarnel.test" << "plain" << false;
        QTest::newRow("$generichide: generic shown") << "quiet.tarnel.test" << "generic" << false;
        QTest::newRow("$generichide: site's own hidden") << "quiet.tarnel.test" << "specific" << true;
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
        QCOMPARE(display.toString(), hidden ? QStringLiteral("none") : QStringLiteral("block"));
    }
};

TARNEL_TEST_MAIN(ElementHidingTest)
#include "tst_element_hiding.moc"
