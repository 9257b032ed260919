// The main window's wiring of what its pages ask of the browser.
#include "app/tarnel_browser.h"

#include "compat/web_engine.h"
#include "page_requests/page_requests.h"
#include "popups/popup_blocker.h"
#include "stores/password_bar.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

// What pages ask of the browser; a sign-in that worked is offered for saving
// like a login form.
void TarnelBrowser::setup_page_requests()
{
    page_requests = new PageRequests(*password_manager, tab_widget, this, private_mode);
    page_requests->show_site_info_on_click(security_indicator);
    page_requests->show_captures_in(url_bar);
    // A blocked pop-up opens on the profile of the page that wanted it.
    popup_blocker = new PopupBlocker(page_requests->decisions(), url_bar, tab_widget,
                                     [this](QWebEnginePage *page, const QUrl &address) {
                                         add_new_tab(address, QStringLiteral("New Tab"),
                                                     page->profile()->isOffTheRecord());
                                     });
    connect(page_requests, &PageRequests::saveOffered, this, [this](QWebEnginePage *page, const LoginOffer &offer) {
        if (auto *view = view_of(page))
            password_bar->ask_to_save(view, offer);
    });
}
