/*
 * Explains a page whose process ended and puts that explanation in its view. show_crash_page gets
 * the reason, settles which address was meant, then builds the HTML and shows it through the error
 * page's show_in_place_of, which also remembers the address.
 */
#include "browsing/crash_page.h"

#include "app/app_log.h"
#include "browsing/error_page.h"

#include <QTimer>
#include <QWebEngineView>

QString crash_reason(QWebEnginePage::RenderProcessTerminationStatus status)
{
    switch (status) {
    case QWebEnginePage::NormalTerminationStatus:
        return QString();
    case QWebEnginePage::AbnormalTerminationStatus:
        return QStringLiteral("The page's process ended unexpectedly.");
    case QWebEnginePage::CrashedTerminationStatus:
        return QStringLiteral("The page's process crashed.");
    case QWebEnginePage::KilledTerminationStatus:
        return QStringLiteral("The page's process was stopped from outside, by the system when memory ran "
                              "low or by another program.");
    }
    // Reached only by a status the switch does not list.
    return QStringLiteral("The page's process ended.");
}

QString crash_page_html(const QString &address, const QString &reason)
{
    const QString escaped = address.toHtmlEscaped();
    // Both texts go in through one arg call, so a "%2" inside the reason is not taken for a
    // placeholder.
    return QStringLiteral("<html><head><title>This tab crashed</title></head><body><h1>This tab crashed</h1>"
                          "<p>%1</p><p>It was showing %2.</p>"
                          "<p><a href=\"%2\">Reload</a></p></body></html>")
        .arg(reason.toHtmlEscaped(), escaped);
}

void show_crash_page(QWebEngineView *view, QWebEnginePage::RenderProcessTerminationStatus status)
{
    const QString reason = crash_reason(status);
    if (reason.isEmpty())
        return;
    // On an error or crash page the view's own address is a data: one, so the remembered address
    // goes first.
    const QUrl shown_for = failed_url_shown(view);
    const QUrl address = shown_for.isEmpty() ? view->url() : shown_for;
    qCWarning(lcApp) << "the page of" << address.toString() << "ended:" << reason;
    // The title must match the one in crash_page_html. An error page that crashes has another
    // title and still gets a crash page.
    if (!shown_for.isEmpty() && view->title() == QLatin1String("This tab crashed"))
        return;
    // The engine takes a new page only once it has dealt with the old one's end.
    QTimer::singleShot(0, view, [view, address, reason] {
        show_in_place_of(view, address, crash_page_html(address.toString(), reason));
    });
}
