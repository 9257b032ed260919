#include "browsing/error_page.h"

#include "browsing/browser_page.h"

#include <QWebEngineView>

namespace {

constexpr char failed_url_property[] = "tarnel_failed_url";

// The error page is set as HTML without a base address, which the engine
// shows under a data: address.
bool shows_inline_html(const QWebEngineView *view)
{
    return view->url().scheme() == QLatin1String("data");
}

}  // namespace

QString error_page_html(const QString &failed_url)
{
    const QString escaped = failed_url.toHtmlEscaped();
    return QStringLiteral("<html><head><title>Page failed to load</title></head><body><h1>Page failed to load</h1>"
                          "<p>The page at %1 could not be loaded.</p>"
                          "<p><a href=\"%1\">Try again</a></p></body></html>")
        .arg(escaped);
}

void show_error_page(QWebEngineView *view)
{
    const QUrl already_failed = failed_url_shown(view);
    const QUrl failed = already_failed.isEmpty() ? view->url() : already_failed;
    auto *page = qobject_cast<BrowserPage *>(view->page());
    if (const CertificateProblem *problem = page ? page->certificate_problem_of(failed) : nullptr)
        show_in_place_of(view, failed,
                         certificate_page_html(*problem, page->certificate_link(QStringLiteral("back")),
                                               page->certificate_link(QStringLiteral("proceed")),
                                               QDateTime::currentDateTimeUtc()));
    else
        show_in_place_of(view, failed, error_page_html(failed.toString()));
}

void show_in_place_of(QWebEngineView *view, const QUrl &address, const QString &html)
{
    view->setProperty(failed_url_property, address);
    view->setHtml(html);
}

QUrl failed_url_shown(const QWebEngineView *view)
{
    if (!shows_inline_html(view))
        return QUrl();
    return view->property(failed_url_property).toUrl();
}
