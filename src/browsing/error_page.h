#pragma once

#include "browsing/load_failure.h"

#include <QString>
#include <QUrl>

class QWebEngineView;

// The page shown in place of one that failed to load, with the reason when it
// is known. The address is escaped so that it can only ever be text and a
// link target.
QString error_page_html(const QString &failed_url, const LoadFailure &failure = {});

// Replaces the view's content with the error page for the address it failed
// to load (the certificate page when a certificate stopped it), and remembers
// that address for as long as the page is shown. The reason is read from the
// engine's own page for the failure first, so the error page comes a moment
// later, and not at all when the view has moved on meanwhile.
void show_error_page(QWebEngineView *view);

// Shows the browser's own `html` in the view for `address`, which the
// address bar, the session and Reload then keep.
void show_in_place_of(QWebEngineView *view, const QUrl &address, const QString &html);

// The address whose error page (or other page of the browser's own in its
// place) the view shows, or an empty URL.
QUrl failed_url_shown(const QWebEngineView *view);
