/*
 * Binds the window's keyboard shortcuts to actions the window already offers. Each group of keys
 * becomes one QAction owned by the window, whose handler calls a method of the window or works on
 * its address bar or tabs. Escape is a QShortcut on the address bar instead, so it acts only while
 * the bar has the focus. The bar and the tab widget are read from the window once, so both must
 * exist before the keys are installed.
 */
#include "browsing/everyday_keys.h"

#include "app/tarnel_browser.h"
#include "browsing/stop_button.h"

#include <QAction>
#include <QLineEdit>
#include <QShortcut>
#include <QTabWidget>
#include <QWebEngineView>

#include <functional>
#include <initializer_list>

namespace {

void add_keys(TarnelBrowser *window, std::initializer_list<const char *> keys, std::function<void()> handler)
{
    auto *action = new QAction(window);
    QList<QKeySequence> sequences;
    for (const char *key : keys)
        sequences << QKeySequence(QLatin1String(key));
    action->setShortcuts(sequences);
    QObject::connect(action, &QAction::triggered, window, std::move(handler));
    // Shortcuts of an action work only once the action belongs to a widget.
    window->addAction(action);
}

// Moves to the tab `step` places on, wrapping around at either end.
void switch_tab(QTabWidget *tabs, int step)
{
    // Adding the count keeps the left side of % from going negative: with 4 tabs, -1 from tab 0
    // gives (0 - 1 + 4) % 4 = 3. The guard also rules out a division by zero when there are no
    // tabs.
    if (tabs->count() > 1)
        tabs->setCurrentIndex((tabs->currentIndex() + step + tabs->count()) % tabs->count());
}

}  // namespace

void focus_address_bar(QLineEdit *bar)
{
    bar->setFocus(Qt::ShortcutFocusReason);
    bar->selectAll();
}

void install_everyday_keys(TarnelBrowser *window)
{
    QLineEdit *bar = window->url_bar;
    QTabWidget *tabs = window->tab_widget;
    add_keys(window, {"Ctrl+L", "Alt+D", "F6"}, [bar] { focus_address_bar(bar); });
    add_keys(window, {"Ctrl+W", "Ctrl+F4"}, [window, tabs] {
        // The index is -1 when no tab is open.
        if (tabs->currentIndex() >= 0)
            window->close_tab(tabs->currentIndex());
    });
    add_keys(window, {"Ctrl+Tab", "Ctrl+PgDown"}, [tabs] { switch_tab(tabs, 1); });
    add_keys(window, {"Ctrl+Shift+Tab", "Ctrl+PgUp"}, [tabs] { switch_tab(tabs, -1); });
    add_keys(window, {"Alt+Left"}, [window] { window->navigate_back(); });
    add_keys(window, {"Alt+Right"}, [window] { window->navigate_forward(); });
    add_keys(window, {"F5", "Ctrl+R"}, [window] { window->reload_page(); });
    add_keys(window, {"Ctrl+="}, [window] { window->zoom_in(); });
    add_keys(window, {"Ctrl+U"}, [window] {
        if (QWebEngineView *view = window->current_web_view())
            view->triggerPageAction(QWebEnginePage::ViewSource);
    });
    add_keys(window, {"F3"}, [window] { window->find_again(false); });
    add_keys(window, {"Shift+F3"}, [window] { window->find_again(true); });

    // Escape gives up what was typed and shows the current page's address.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), bar, nullptr, nullptr, Qt::WidgetShortcut);
    QObject::connect(escape, &QShortcut::activated, window, [window, bar] {
        window->stop_button->stop_current();
        // update_url leaves a focused bar alone while it is marked as modified, so the mark has to
        // go first.
        bar->setModified(false);
        if (QWebEngineView *view = window->current_web_view())
            window->update_url(view, view->url());
        bar->selectAll();
    });
}
