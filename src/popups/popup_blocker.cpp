/*
 * Remembers the last blocked pop-up address of each watched page and shows an address bar
 * indicator while the current tab's page has one. A page's report arrives through popupBlocked,
 * and a click on the indicator offers to open the address or to allow the site for good.
 * Permission itself is an engine setting per page, set from the stored decision when watching
 * starts and whenever the page's address changes.
 */
#include "popups/popup_blocker.h"

#include "app/theme_icon.h"
#include "browsing/browser_page.h"
#include "page_requests/permission_texts.h"
#include "page_requests/requests_log.h"
#include "page_requests/site_permissions.h"
#include "popups/popup_watch.h"

#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QWebEngineSettings>
#include <QWebEngineView>

PopupBlocker::PopupBlocker(SitePermissions &decisions, QLineEdit *address_bar, QTabWidget *tabs,
                           std::function<void(QWebEnginePage *, const QUrl &)> open)
    : QObject(tabs)
    , decisions(decisions)
    , tabs(tabs)
    , open(std::move(open))
    , shown(address_bar->addAction(theme_icon(QStringLiteral("popup-blocked")), QLineEdit::TrailingPosition))
{
    shown->setText(tr("Pop-up blocked"));
    shown->setToolTip(tr("Pop-up blocked"));
    shown->setVisible(false);
    connect(shown, &QAction::triggered, this, [this] {
        if (QMenu *menu = menu_for_current())
            menu->popup(QCursor::pos());
    });
    // The indicator is shared by all tabs, so it has to be worked out anew on every switch.
    connect(tabs, &QTabWidget::currentChanged, this, &PopupBlocker::show_state);
}

void PopupBlocker::watch(QWebEngineView *view)
{
    QWebEnginePage *page = view->page();
    install_popup_watch(page);
    allow_by_decision(page);
    // The setting belongs to the page, not to the site, so moving to another origin must look the
    // decision up again.
    connect(page, &QWebEnginePage::urlChanged, this, [this, page] { allow_by_decision(page); });
    // A blocked pop-up belongs to the page that wanted it.
    connect(page, &QWebEnginePage::loadStarted, this, [this, page] {
        if (blocked.remove(page))
            show_state();
    });
    // The entry is keyed by pointer; left behind, it could pass to a new page at the same memory
    // address.
    connect(page, &QObject::destroyed, this, [this, page] { blocked.remove(page); });
    if (auto *browser_page = qobject_cast<BrowserPage *>(page)) {
        connect(browser_page, &BrowserPage::popupBlocked, this, [this, page](const QUrl &address) {
            // A window opened without a way back to its opener looks blocked to the page's script.
            if (page->settings()->testAttribute(QWebEngineSettings::JavascriptCanOpenWindows))
                return;
            qCInfo(lcRequests) << "blocked a pop-up of" << page->url().toString() << "for" << address.toString();
            // One address is kept per page: a second blocked pop-up replaces the first.
            blocked.insert(page, address);
            show_state();
        });
    }
}

// Null when the current tab has no blocked pop-up. Otherwise the menu belongs to the tab widget
// and deletes itself on closing.
QMenu *PopupBlocker::menu_for_current()
{
    QWebEnginePage *page = current_page();
    if (!page || !blocked.contains(page))
        return nullptr;
    const QUrl address = blocked.value(page);
    const QString origin = permission_origin(page->url());
    auto *menu = new QMenu(tabs);
    menu->setObjectName(QStringLiteral("PopupBlockedMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Works on its own copy of the address, since the entry is removed before the pop-up opens.
    const auto open_it = [this, page, address] {
        blocked.remove(page);
        show_state();
        open(page, address);
    };
    connect(menu->addAction(tr("Open %1").arg(address.toDisplayString())), &QAction::triggered, this, open_it);
    connect(menu->addAction(tr("Always Allow Pop-ups from %1").arg(site_name(origin))), &QAction::triggered, this,
            [this, page, origin, open_it] {
                // The decision must be stored first, because allow_by_decision reads it back from
                // there.
                decisions.remember(origin, popups_permission(), true);
                allow_by_decision(page);
                open_it();
            });
    return menu;
}

QWebEnginePage *PopupBlocker::current_page() const
{
    auto *view = qobject_cast<QWebEngineView *>(tabs->currentWidget());
    // Null for a tab that holds no web view, or when there are no tabs.
    return view ? view->page() : nullptr;
}

void PopupBlocker::allow_by_decision(QWebEnginePage *page)
{
    // Undecided counts as not allowed, which leaves the engine's blocker on.
    const bool allowed = decisions.decision(permission_origin(page->url()), popups_permission()).value_or(false);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, allowed);
}

void PopupBlocker::show_state()
{
    // A null page is never a key, so tabs without a web view hide the indicator.
    shown->setVisible(blocked.contains(current_page()));
}
