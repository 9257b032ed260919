#include "app/tarnel_browser.h"
#include "browsing/advanced_web_view.h"
#include "protection/security_manager.h"
#include "protection/shared_filter.h"
#include "settings/data_locations.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"

#include <QDir>
#include <QFile>
#include <QStatusBar>

using testsupport::OpenWindow;

// A rule file far past the size limit: read once for the whole process, on
// a worker thread, cut at the limit with a word in the status bar, and shared
// by a second window rather than read again.
class SharedBlockListsTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

private slots:
    void initTestCase()
    {
        QVERIFY(testsupport::write_block_lists("", "ad-banner\n"));
        QFile rules(QDir(app_data_folder()).filePath(QStringLiteral("security/adblock_rules.txt")));
        QVERIFY(rules.open(QIODevice::Append));
        const QByteArray comments = "!" + QByteArray(1022, 'c') + "\n";
        for (int i = 0; i < 100 * 1024; ++i)
            QCOMPARE(rules.write(comments), qint64(comments.size()));
        QVERIFY(rules.write("past-the-limit\n") > 0);
        rules.close();
        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
    }

    void a_huge_list_is_read_once_and_shared()
    {
        OpenWindow first;
        SharedFilter &shared = SharedFilter::instance();
        // Too large to read on the GUI thread: the window came first.
        QVERIFY(shared.is_loading());
        QTRY_VERIFY_WITH_TIMEOUT(shared.plain_lists() != nullptr && !shared.is_loading(), 60000);
        const std::shared_ptr<const SecurityManager> lists = shared.plain_lists();
        QCOMPARE(lists->adblock_rules, QSet<QString>{QStringLiteral("ad-banner")});
        QTRY_VERIFY_WITH_TIMEOUT(first->statusBar()->currentMessage().contains(QStringLiteral("adblock_rules.txt")), 10000);
        QVERIFY(first->statusBar()->currentMessage().contains(QStringLiteral("64 MiB")));

        OpenWindow second;
        QCOMPARE(shared.plain_lists().get(), lists.get());
        QVERIFY(!shared.is_loading());
        auto *view = second->add_new_tab(server.url(QStringLiteral("/img/ad-banner.png")));
        QVERIFY(!testsupport::LoadWatcher(view).wait_ok());
        QCOMPARE(server.request_count("/img/ad-banner.png"), 0);
    }
};

TARNEL_TEST_MAIN(SharedBlockListsTest)
#include "tst_shared_block_lists.moc"
