/*
 * Replaces a failed load with a page that says what went wrong and offers another try.
 * show_error_page picks the certificate page when the browser page holds a problem for that
 * address; otherwise it reads the error code out of the engine's own error page. Both ways end in
 * show_in_place_of, which stores the failed address on the view for failed_url_shown to give back.
 */
#include "browsing/error_page.h"

#include "browsing/browser_page.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcPages, "tarnel.browsing.pages")

namespace {

constexpr char failed_url_property[] = "tarnel_failed_url";

// The error page is set as HTML without a base address, which the engine
// shows under a data: address.
bool shows_inline_html(const QWebEngineView *view)
{
    return view->url().scheme() == QLatin1String("data");
}

void show_explained_failure(QWebEngineView *view, const QUrl &failed)
{
    // toHtml answers later, so the address is noted now. If the view has moved on by then, the
    // answer belongs to an older page and is dropped.
    const QUrl shown = view->url();
    QPointer<QWebEngineView> still(view);
    view->page()->toHtml([still, shown, failed](const QString &engine_page) {
        // A page that goes away answers with nothing, while its view is
        // being taken apart: the view is not looked at then.
        if (engine_page.isNull() || !still || still->url() != shown)
            return;
        const LoadFailure failure = explain_load_failure(engine_error_code(engine_page), failed);
        qCInfo(lcPages) << "could not load" << failed.toString() << ":"
                        << (failure.code.isEmpty() ? QStringLiteral("no reason given") : failure.code);
        show_in_place_of(still, failed, error_page_html(failed.toString(), failure));
    });
}

}  // namespace

QString error_page_html(const QString &failed_url, const LoadFailure &failure)
{
    const QString escaped = failed_url.toHtmlEscaped();
    QString why;
    // Without a reason the advice is left out too.
    if (!failure.reason.isEmpty())
        why = QStringLiteral("<p id=\"reason\">%1</p><p id=\"advice\">%2</p>")
                  .arg(failure.reason.toHtmlEscaped(), failure.advice.toHtmlEscaped());
    QString code;
    if (!failure.code.isEmpty())
        code = QStringLiteral("<p><small>Error code: %1</small></p>").arg(failure.code.toHtmlEscaped());
    return QStringLiteral("<html><head><title>Page failed to load</title></head><body><h1>Page failed to load</h1>"
                          "<p>The page at %1 could not be loaded.</p>%2"
                          "<p><a href=\"%1\">Try again</a></p>%3</body></html>")
        .arg(escaped, why, code);
}

void show_error_page(QWebEngineView *view)
{
    // When a retry leaves inline HTML in the view, its own address is data:, so the remembered one
    // names the page that failed.
    const QUrl already_failed = failed_url_shown(view);
    const QUrl failed = already_failed.isEmpty() ? view->url() : already_failed;
    auto *page = qobject_cast<BrowserPage *>(view->page());
    if (const CertificateProblem *problem = page ? page->certificate_problem_of(failed) : nullptr)
        show_in_place_of(view, failed,
                         certificate_page_html(*problem, page->certificate_link(QStringLiteral("back")),
                                               page->certificate_link(QStringLiteral("proceed")),
                                               QDateTime::currentDateTimeUtc()));
    else
        show_explained_failure(view, failed);
}

void show_in_place_of(QWebEngineView *view, const QUrl &address, const QString &html)
{
    // Set before the HTML, so the address is already there when the new page's load is reported.
    view->setProperty(failed_url_property, address);
    view->setHtml(html);
}

QUrl failed_url_shown(const QWebEngineView *view)
{
    // The property is not cleared when the view goes elsewhere; this check keeps an old failure
    // from being reported for an ordinary page.
    if (!shows_inline_html(view))
        return QUrl();
    return view->property(failed_url_property).toUrl();
}
