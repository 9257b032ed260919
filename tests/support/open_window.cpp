#include "support/open_window.h"

#include "support/files.h"

#include "app/tarnel_browser.h"
#include "settings/data_locations.h"
#include "settings/settings_stores.h"

#include <QDir>
#include <QFile>

#include <QTest>

namespace testsupport {

void store_home_page(const QUrl &address)
{
    stores::open(stores::settings)->setValue(keys::home_page, address.toString());
}

bool write_block_lists(const QByteArray &domains, const QByteArray &rules)
{
    const QDir security(QDir(app_data_folder()).filePath(QStringLiteral("security")));
    if (!QDir().mkpath(security.path()))
        return false;
    return write_file(security.filePath(QStringLiteral("malicious_domains.txt")), domains)
        && write_file(security.filePath(QStringLiteral("adblock_rules.txt")), rules);
}

OpenWindow::OpenWindow(bool private_flag)
    : window(new TarnelBrowser(private_flag))
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("the test window was not exposed");
}

OpenWindow::~OpenWindow()
{
    close_and_wait();
}

void OpenWindow::close_and_wait()
{
    if (!window)
        return;
    window->close();
    if (!QTest::qWaitFor([this] { return window.isNull(); }, 10000))
        qWarning("the test window did not delete itself after closing");
}

}  // namespace testsupport
