/*
 * Checks that connecting and disconnecting the VPN changes one setting of the whole process:
 * whether Qt takes its proxy from the system configuration. The first test drives the manager
 * directly; the second goes through the VPN action of two browser windows and reads their checked
 * state and status bar. Both tests end with the system configuration in use again, so the setting
 * does not leak into what runs later.
 */
#include "app/tarnel_browser.h"
#include "protection/vpn_manager.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"

#include <QAction>
#include <QNetworkProxyFactory>
#include <QStatusBar>

using testsupport::OpenWindow;

class VpnTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

private slots:
    void initTestCase() { testsupport::store_home_page(server.titled(QStringLiteral("Home"))); }

    void the_manager_switches_the_process_setting()
    {
        VPNManager manager;
        QVERIFY(!manager.is_active);
        QVERIFY(manager.connect());
        QVERIFY(manager.is_active);
        QVERIFY(!QNetworkProxyFactory::usesSystemConfiguration());
        QVERIFY(manager.disconnect());
        QVERIFY(!manager.is_active);
        QVERIFY(QNetworkProxyFactory::usesSystemConfiguration());
    }

    void the_action_shows_what_was_done_through_it()
    {
        OpenWindow first;
        first->vpn_btn->trigger();
        QVERIFY(first->vpn_btn->isChecked());
        QCOMPARE(first->status_bar->currentMessage(), QStringLiteral("VPN connected"));
        QVERIFY(!QNetworkProxyFactory::usesSystemConfiguration());

        // A later window starts unchecked whatever the process setting is.
        OpenWindow second;
        QVERIFY(!second->vpn_btn->isChecked());
        // The first trigger connects and the second disconnects. That puts the process back on the
        // system configuration although the first window's action stays checked.
        second->vpn_btn->trigger();
        second->vpn_btn->trigger();
        QVERIFY(!second->vpn_btn->isChecked());
        QCOMPARE(second->status_bar->currentMessage(), QStringLiteral("VPN disconnected"));
        QVERIFY(QNetworkProxyFactory::usesSystemConfiguration());
        QVERIFY(first->vpn_btn->isChecked());

        // The message clears itself.
        QTRY_COMPARE_WITH_TIMEOUT(second->status_bar->currentMessage(), QString(), 5000);
    }
};

TARNEL_TEST_MAIN(VpnTest)
#include "tst_vpn.moc"
