/*
 * Drives a real main window from a test: settings and block lists are stored first, then keys,
 * clicks and menu triggers are sent and their results awaited. What a window reads as it starts
 * has to be written before that window is made. OpenWindow ties one window to a scope: it shows
 * it, waits until it is exposed, and at the end closes it and waits for its deletion. When a wait
 * for the title, the exposure or the deletion times out, it warns and the test goes on.
 */
#include "support/open_window.h"

#include "support/files.h"
#include "support/web_waits.h"

#include "app/tarnel_browser.h"
#include "browsing/advanced_web_view.h"
#include "settings/data_locations.h"
#include "settings/settings_stores.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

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

QString title_in_new_tab(TarnelBrowser *window, const QUrl &address)
{
    auto *view = window->add_new_tab(address);
    if (!LoadWatcher(view).wait_ok())
        return QStringLiteral("(load failed)");
    // Until the page names itself, the title is the address.
    if (!QTest::qWaitFor([view] { return !view->title().startsWith(QLatin1String("http")); }, 10000))
        qWarning() << "no title for" << address;
    return view->title();
}

void press(TarnelBrowser *window, int key, Qt::KeyboardModifiers modifiers)
{
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key(key), modifiers);
}

void click_toolbar_action(TarnelBrowser *window, QAction *action)
{
    auto *toolbar = window->findChild<QToolBar *>(QStringLiteral("NavigationToolbar"));
    // The button exists only for an action that was added to this toolbar.
    QWidget *button = toolbar->widgetForAction(action);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

bool trigger_menu_entry(TarnelBrowser *window, const QString &menu, const QString &label)
{
    for (QAction *bar_entry : window->menuBar()->actions()) {
        // Texts are compared exactly, so a mnemonic mark counts: "&File" does not match "File".
        if (bar_entry->text() != menu)
            continue;
        for (QAction *entry : bar_entry->menu()->actions()) {
            if (entry->text() == label) {
                entry->trigger();
                return true;
            }
        }
    }
    return false;
}

TarnelBrowser *window_opened_by(const std::function<void()> &action)
{
    // Taken before the action runs, so that windows already open are not mistaken for the new one.
    const QWidgetList before = QApplication::topLevelWidgets();
    action();
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!before.contains(top) && qobject_cast<TarnelBrowser *>(top))
            return static_cast<TarnelBrowser *>(top);
    }
    return nullptr;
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
    // The QPointer turns null once the window is deleted, so the destructor's call does nothing
    // after a test has closed the window itself.
    if (!window)
        return;
    window->close();
    if (!QTest::qWaitFor([this] { return window.isNull(); }, 10000))
        qWarning("the test window did not delete itself after closing");
}

}  // namespace testsupport
