// The main window's wiring of what its pages ask of the browser.
#include "app/tarnel_browser.h"

#include "page_requests/page_requests.h"
#include "stores/password_bar.h"

#include <QWebEnginePage>
#include <QWebEngineView>

// What pages ask of the browser; a sign-in that worked is offered for saving
// like a login form.
void TarnelBrowser::setup_page_requests()
{
    page_requests = new PageRequests(*password_manager, tab_widget, this, private_mode);
    page_requests->show_site_info_on_click(security_indicator);
    connect(page_requests, &PageRequests::saveOffered, this, [this](QWebEnginePage *page, const LoginOffer &offer) {
        if (auto *view = qobject_cast<QWebEngineView *>(page->view()))
            password_bar->ask_to_save(view, offer);
    });
}
