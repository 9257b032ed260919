/*
 * Passes each download requested from a web engine profile to one of the registered takers.
 * Windows register through add_taker, and the profile's signal leads to route, which drops dead
 * takers before choosing. Registration order matters, because the last taker is the fallback.
 */
#include "downloads/download_router.h"

#include <QApplication>
#include "compat/download_item.h"
#include <QWebEngineProfile>
#include <QWidget>

DownloadRouter::DownloadRouter(QWebEngineProfile *profile)
    : QObject(profile)
{
    connect(profile, &QWebEngineProfile::downloadRequested, this, &DownloadRouter::route);
}

// The constructor makes the router a direct child of the profile, and that is how later calls find
// it again. All callers with one profile thus share one router and one list of takers.
DownloadRouter *DownloadRouter::of(QWebEngineProfile *profile)
{
    auto *router = profile->findChild<DownloadRouter *>(QString(), Qt::FindDirectChildrenOnly);
    return router ? router : new DownloadRouter(profile);
}

void DownloadRouter::add_taker(Taker taker)
{
    takers.append(std::move(taker));
}

void DownloadRouter::route(DownloadItem *item)
{
    // Done before any choice, since a taker's functions may refer to the window that is gone. It
    // also means a null activeWindow() below cannot match a taker.
    takers.erase(std::remove_if(takers.begin(), takers.end(), [](const Taker &t) { return t.window.isNull(); }),
                 takers.end());
    if (takers.isEmpty())
        return;  // nobody to take it: the engine cancels it
    const Taker *chosen = nullptr;
    for (const Taker &taker : takers) {
        // A download may have no page, in which case no taker matches here. The loop does not stop
        // at a match, so the most recently added one wins.
        if (item->page() && taker.shows_page(item->page()))
            chosen = &taker;
    }
    for (const Taker &taker : takers) {
        // Consulted only when no window shows the page.
        if (!chosen && taker.window == QApplication::activeWindow())
            chosen = &taker;
    }
    (chosen ? *chosen : takers.last()).take(item);
}
