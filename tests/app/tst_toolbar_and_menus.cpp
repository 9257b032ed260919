/*
 * Compares the menus and the toolbar of a real window with literal lists, then triggers a few
 * commands to see their effect. Menus are found by title in the menu bar and turned into lines of
 * label and shortcut; toolbar actions are first filtered by visibility and then named by text or
 * widget class. Each test opens its own window. Order is part of what is checked, and some tests
 * pick entries by index, so adding, moving or removing an entry means updating both the lists and
 * those indexes.
 */
#include "app/tarnel_browser.h"
#include "settings/settings_stores.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <QWidgetAction>

using testsupport::OpenWindow;

namespace {

// An action's text as a menu shows it: "&&" is an ampersand, a single "&"
// marks the mnemonic and is not shown.
QString shown_text(const QString &text)
{
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
        // On an ampersand the index steps on and the character after it is added whatever it is:
        // "&File" gives "File" and "A && B" gives "A & B". The bound is tested in the same
        // condition, so a lone ampersand at the end stops the loop before at() runs past the text.
        if (text.at(i) == QLatin1Char('&') && ++i == text.size())
            break;
        shown += text.at(i);
    }
    return shown;
}

// "label|shortcut" for each entry of a menu as it is shown, "-" for a separator.
QStringList describe(const QMenu *menu)
{
    QStringList entries;
    for (const QAction *action : menu->actions()) {
        // Separators are picked out first, as their empty text would give a bare "|". An entry
        // without a shortcut keeps the bar at its end, as in "About|". toString() uses the
        // portable form by default, so the expected texts are the same in any language.
        entries << (action->isSeparator()
                        ? QStringLiteral("-")
                        : shown_text(action->text()) + QLatin1Char('|') + action->shortcut().toString());
    }
    return entries;
}

// Compares the raw text, mnemonic marks included, unlike describe(). Gives null when no title
// matches.
QMenu *menu_titled(TarnelBrowser *window, const QString &title)
{
    for (QAction *action : window->menuBar()->actions()) {
        if (action->text() == title)
            return action->menu();
    }
    return nullptr;
}

}  // namespace

class ToolbarAndMenusTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

private slots:
    void initTestCase()
    {
        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
    }

    void menu_bar_has_eight_menus_in_order()
    {
        OpenWindow window;
        QStringList titles;
        for (QAction *action : window->menuBar()->actions())
            titles << action->text();
        QCOMPARE(titles, (QStringList{"File", "Edit", "View", "History", "Bookmarks", "Tools",
                                      "Settings", "Help"}));
    }

    void menu_entries_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("entries");

        // Separators count as entries: "Exit" is at index 9, which
        // exit_closes_only_its_own_window() relies on.
        QTest::newRow("File") << "File"
                              << QStringList{"New Tab|Ctrl+T", "New Window|Ctrl+N",
                                             "New Private Window|Ctrl+Shift+P", "-", "Open File|Ctrl+O",
                                             "Save Page|Ctrl+S", "-", "Print|Ctrl+P", "-", "Exit|Ctrl+Q", "-",
                                             "Reopen Closed Tab|Ctrl+Shift+T", "Reopen Closed Window|Ctrl+Shift+N", "-",
                                             "Import from Another Browser…|"};
        QTest::newRow("Edit") << "Edit"
                              << QStringList{"Cut|Ctrl+X", "Copy|Ctrl+C", "Paste|Ctrl+V", "-", "Find|Ctrl+F"};
        // In "Ctrl++" the first plus joins the parts and the second is the key itself.
        QTest::newRow("View") << "View"
                              << QStringList{"Zoom In|Ctrl++", "Zoom Out|Ctrl+-", "Reset Zoom|Ctrl+0", "-",
                                             "Full Screen|F11"};
        QTest::newRow("History") << "History" << QStringList{"Show History|", "Clear History|"};
        QTest::newRow("Bookmarks") << "Bookmarks" << QStringList{"Add Bookmark|Ctrl+D", "Show Bookmarks|"};
        QTest::newRow("Tools") << "Tools"
                               << QStringList{"Downloads|Ctrl+J", "Extensions|", "Developer Tools|F12", "-",
                                              "Tab Memory…|"};
        // shown_text() drops a single ampersand, so this label only comes out right if the
        // action's own text has it doubled, "Privacy && Security".
        QTest::newRow("Settings") << "Settings" << QStringList{"Preferences|Ctrl+,", "Privacy & Security|",
                                                                    "Saved Passwords…|"};
        QTest::newRow("Help") << "Help" << QStringList{"About|"};
    }

    void menu_entries()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, entries);
        OpenWindow window;
        QMenu *found = menu_titled(window.get(), menu);
        // Stops a missing menu here, before describe() would follow a null pointer.
        QVERIFY(found);
        QCOMPARE(describe(found), entries);
    }

    void toolbar_entries_in_order()
    {
        OpenWindow window;
        auto *toolbar = window->findChild<QToolBar *>(QStringLiteral("NavigationToolbar"));
        QVERIFY(toolbar);
        QCOMPARE(toolbar->windowTitle(), QStringLiteral("Navigation"));
        QVERIFY(!toolbar->isMovable());
        QCOMPARE(toolbar->iconSize(), QSize(24, 24));
        QCOMPARE(window->toolBarArea(toolbar), Qt::TopToolBarArea);

        // Stop stands in Reload's place only while a page loads.
        QTRY_VERIFY(window->reload_btn->isVisible());
        QList<QAction *> shown;
        // Leaves out hidden actions, so once the page has loaded the list holds Reload but not
        // Stop. The wait above is needed because the window starts out loading its page.
        for (QAction *action : toolbar->actions()) {
            if (action->isVisible())
                shown << action;
        }
        QStringList entries;
        for (QAction *action : shown) {
            // The order of the branches matters: a widget action is an action too, and without its
            // own branch it would be listed by its text, not by the class of its widget. Where no
            // default widget is set, the class comes from the widget that the toolbar made for the
            // action.
            if (action->isSeparator())
                entries << QStringLiteral("-");
            else if (auto *widget_action = qobject_cast<QWidgetAction *>(action))
                entries << QString::fromLatin1(widget_action->defaultWidget()
                                                   ? widget_action->defaultWidget()->metaObject()->className()
                                                   : toolbar->widgetForAction(action)->metaObject()->className());
            else
                entries << action->text();
        }
        QCOMPARE(entries, (QStringList{"Back", "Forward", "Reload", "Home", "-", "QLineEdit", "QLabel", "-",
                                       "QLabel", "Reading Mode", "AI Assistant", "VPN", "BlockingShield"}));
        // The class names can't tell the two labels apart, so the widgets at positions 5, 6 and 8
        // of the visible actions are compared with the window's own members.
        QCOMPARE(toolbar->widgetForAction(shown.at(5)), window->url_bar);
        QCOMPARE(toolbar->widgetForAction(shown.at(6)), window->security_indicator);
        QCOMPARE(toolbar->widgetForAction(shown.at(8)), window->download_indicator);
        QCOMPARE(window->download_indicator->toolTip(), QStringLiteral("No active downloads"));
        QVERIFY(window->vpn_btn->isCheckable());
        QVERIFY(!window->vpn_btn->isChecked());
        // Goes through the hidden actions as well. Qt treats a shortcut held by two enabled
        // actions of one window as ambiguous and triggers neither, so a key that a menu entry
        // already has would stop working if the toolbar repeated it.
        for (QAction *action : toolbar->actions())
            QVERIFY(action->shortcut().isEmpty());
    }

    void ctrl_t_opens_a_tab_on_the_home_page()
    {
        OpenWindow window;
        // Xvfb has no window manager to activate the window; Qt is told directly.
        QApplication::setActiveWindow(window.get());
        QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier);
        // The tab has to exist as soon as the key has been handled; only its title, which needs
        // the page to load, is waited for.
        QCOMPARE(window->tab_widget->count(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(window->tab_widget->tabText(1), QStringLiteral("Home"), 30000);
    }

    void exit_closes_only_its_own_window()
    {
        OpenWindow kept;
        OpenWindow closed;
        // A QPointer turns null when its object is deleted, so the wait below is for the window's
        // destruction and not just for it to be hidden.
        QPointer<TarnelBrowser> closing = closed.get();
        QAction *exit = menu_titled(closed.get(), QStringLiteral("File"))->actions().at(9);
        // Makes sure that index 9 still is Exit before it is triggered; after a change to the menu
        // another command would run instead.
        QCOMPARE(exit->text(), QStringLiteral("Exit"));
        exit->trigger();
        QTRY_VERIFY(closing.isNull());
        QVERIFY(kept->isVisible());
    }
};

TARNEL_TEST_MAIN(ToolbarAndMenusTest)
#include "tst_toolbar_and_menus.moc"
