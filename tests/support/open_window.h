#pragma once

#include <QPointer>
#include <Qt>
#include <QString>

#include <functional>

class TarnelBrowser;

class QAction;
class QUrl;

namespace testsupport {

// Stores the home page that new windows and tabs open.
void store_home_page(const QUrl &address);

// Writes the plain block lists, which the first window of the process reads.
bool write_block_lists(const QByteArray &domains, const QByteArray &rules);

// Loads `address` in a new tab of `window` and gives the title the page set,
// or "(load failed)".
QString title_in_new_tab(TarnelBrowser *window, const QUrl &address);

// A key press on the window, made its active window first: Xvfb has no
// window manager to activate it, and shortcuts act only in the active window.
void press(TarnelBrowser *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Clicks the navigation toolbar's button of `action`, as the mouse would.
void click_toolbar_action(TarnelBrowser *window, QAction *action);

// Triggers the entry `label` of the menu bar's menu `menu`; false when there
// is no such entry.
bool trigger_menu_entry(TarnelBrowser *window, const QString &menu, const QString &label);

// The main window that `action` opens (with a key press, a menu entry), or
// nullptr when it opens none.
TarnelBrowser *window_opened_by(const std::function<void()> &action);

// A shown main window for one test. It closes the window at the end, if the
// test has not, and waits until the window has deleted itself.
class OpenWindow
{
public:
    explicit OpenWindow(bool private_flag = false);
    ~OpenWindow();

    TarnelBrowser *operator->() const { return window; }
    TarnelBrowser *get() const { return window; }
    // Closes the window and waits until it is gone.
    void close_and_wait();

private:
    QPointer<TarnelBrowser> window;
};

}  // namespace testsupport
