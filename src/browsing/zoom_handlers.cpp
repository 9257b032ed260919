// The main window's per-site zoom: a zoom chosen on a page holds for every
// page of its host, in every tab and window, until it is reset.
#include "app/tarnel_browser.h"

#include "app/open_windows.h"
#include "browsing/site_zoom.h"

#include <QLabel>
#include <QStatusBar>
#include <QWebEngineView>

void TarnelBrowser::zoom_changed(QWebEngineView *view)
{
    const QString host = view->url().host();
    const double factor = view->zoomFactor();
    // Private windows use the sites' zoom levels but leave no trace, so their
    // own choice holds in their own tabs alone.
    if (!private_mode)
        store_site_zoom(host, factor);
    const std::vector<TarnelBrowser *> windows = private_mode ? std::vector<TarnelBrowser *>{this}
                                                              : open_main_windows();
    for (TarnelBrowser *window : windows) {
        for (QWebEngineView *tab : window->tab_views()) {
            if (tab == view || host.isEmpty() || tab->url().host() != host)
                continue;
            tab->setZoomFactor(factor);
            if (window->is_current(tab))
                window->show_zoom(tab);
        }
    }
    status_bar->showMessage(tr("Zoom: %1").arg(zoom_text(factor)), 2000);
    show_zoom(view);
}

void TarnelBrowser::apply_site_zoom(QWebEngineView *view)
{
    if (!view->url().host().isEmpty())
        view->setZoomFactor(stored_site_zoom(view->url().host()).value_or(1.0));
    if (is_current(view))
        show_zoom(view);
}

// The indicator stays while the page is not at its normal size.
void TarnelBrowser::show_zoom(QWebEngineView *view)
{
    const QString shown = zoom_text(view->zoomFactor());
    zoom_label->setText(shown);
    zoom_label->setVisible(shown != zoom_text(1.0));
}
