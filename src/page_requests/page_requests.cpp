/*
 * Builds the helpers that answer one window's pages and connects each new page to them. Tab pages
 * share one permission queue and bar, which follow the current tab, while a pop-up gets a queue
 * and bar of its own; captures, full screen and sign-in are handled by the same helpers for both.
 * The remembered decisions are one store that the queues and the site menu share.
 */
#include "page_requests/page_requests.h"

#include "app/click_watch.h"
#include "browsing/browser_page.h"
#include "browsing/error_page.h"
#include "browsing/user_input.h"
#include "page_requests/certificate_exceptions.h"
#include "page_requests/client_certificate_dialog.h"
#include "page_requests/hand_over.h"
#include "page_requests/page_captures.h"
#include "page_requests/page_full_screen.h"
#include "page_requests/page_permissions.h"
#include "page_requests/page_sign_in.h"
#include "page_requests/permission_bar.h"
#include "page_requests/site_info_menu.h"
#include "page_requests/site_permissions.h"

#include <QEvent>
#include <QLabel>
#include <QTabWidget>
#include <QWebEngineClientCertificateSelection>
#include <QWebEngineView>

// `remembered` is declared before `permissions` in the class and so is built first; keep that
// order, as `permissions` takes a reference to it.
PageRequests::PageRequests(EnhancedPasswordManager &passwords, QTabWidget *tabs, QWidget *window,
                           bool private_window)
    : QObject(window),
      tabs(tabs),
      window(window),
      remembered(private_window ? SitePermissions::in_memory() : SitePermissions::on_disk()),
      permissions(new PagePermissions(*remembered, *new PermissionBar(tabs), this)),
      captures(new PageCaptures(tabs, this)),
      full_screen(new PageFullScreen(window, tabs)),
      sign_in(new PageSignIn(passwords, window))
{
    // What pages may do only right after the user acted on them is judged
    // from the keys and clicks the browser saw, from the first window on.
    UserInput::instance();
    connect(tabs, &QTabWidget::currentChanged, this, [this] { permissions->follow(current_page()); });
    connect(sign_in, &PageSignIn::saveOffered, this, &PageRequests::saveOffered);
    // A granted capture goes straight from the permission queue to the capture signs.
    connect(permissions, &PagePermissions::captureAllowed, captures, &PageCaptures::allowed);
}

// Defined here because the unique_ptr needs the full `SitePermissions` type to delete it, and the
// header only declares it.
PageRequests::~PageRequests() = default;

void PageRequests::watch(QWebEnginePage *page)
{
    permissions->watch(page);
    watch_requests(page);
    // A page that is already in view brings no further tab change, so it is followed here or its
    // questions would wait unseen.
    if (page == current_page())
        permissions->follow(page);
}

void PageRequests::watch_popup(QWebEnginePage *page, QWidget *popup, QWidget *view)
{
    // Owned by the pop-up and deleted with it. It uses this object's `remembered`, so the pop-up
    // must not outlive this object. Dismissals are counted apart from those of the tabs.
    auto *own = new PagePermissions(*remembered, *new PermissionBar(popup, view), popup);
    connect(own, &PagePermissions::captureAllowed, captures, &PageCaptures::allowed);
    own->watch(page);
    // The pop-up has a single page, so this one call is enough.
    own->follow(page);
    watch_requests(page);
}

// The part that tabs and pop-ups have in common; permissions are left to the callers, since the
// bar differs.
void PageRequests::watch_requests(QWebEnginePage *page)
{
    captures->watch(page);
    full_screen->watch(page);
    sign_in->watch(page);
    connect(page, &QWebEnginePage::selectClientCertificate, this,
            [this](QWebEngineClientCertificateSelection selection) { answer_client_certificate(selection, window); });
    if (auto *browser_page = qobject_cast<BrowserPage *>(page))
        connect(browser_page, &BrowserPage::handOverRequested, this,
                [this, browser_page](const QUrl &address) { hand_over(browser_page, address, window); });
}

bool PageRequests::leave_full_screen()
{
    return full_screen->leave();
}

void PageRequests::show_site_info_on_click(QLabel *label)
{
    indicator = label;
    indicator->setToolTip(tr("What this site may do"));
    on_click(indicator, [this] { show_site_info(); });
}

void PageRequests::show_captures_in(QLineEdit *address_bar)
{
    captures->show_in(address_bar);
}

// Reads `indicator`, which is set before the click that leads here is connected.
void PageRequests::show_site_info()
{
    QWebEnginePage *page = current_page();
    if (!page)
        return;
    // An error page speaks for the address that failed.
    const QUrl failed = failed_url_shown(qobject_cast<QWebEngineView *>(tabs->currentWidget()));
    const QUrl address = failed.isEmpty() ? page->url() : failed;
    // Exceptions are looked up by the page's profile, so a page of another profile can give
    // another result for the same address.
    const bool accepted = CertificateExceptions::of(page->profile()).accepted_for(address);
    auto *menu = new SiteInfoMenu(*remembered, address, accepted, window);
    // `popup` returns at once, so the menu has to live on the heap. It opens at the label's lower
    // left corner: for a label 20 pixels high, 20 pixels below its top.
    menu->popup(indicator->mapToGlobal(QPoint(0, indicator->height())));
}

QWebEnginePage *PageRequests::current_page() const
{
    // Null when there is no tab, or when the current tab is not a web view.
    auto *view = qobject_cast<QWebEngineView *>(tabs->currentWidget());
    return view ? view->page() : nullptr;
}
