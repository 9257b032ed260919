/*
 * Decides what a tab's page may navigate to and turns certificate problems, pop-ups and page
 * questions into signals or answers. Navigations pass through acceptNavigationRequest, which
 * handles certificate links and other programs' addresses itself and records main-frame targets in
 * asked_for. A refused certificate is kept with a fresh token, from which certificate_link builds
 * the links that certificate_choice later checks. The view's error handling reads this state after
 * the load has failed, so it must be set before the refusal returns.
 */
#include "browsing/browser_page.h"

#include "browsing/error_page.h"
#include "browsing/history_steps.h"
#include "browsing/leave_question.h"
#include "compat/web_engine.h"
#include "page_requests/certificate_exceptions.h"
#include "page_requests/clipboard_asking.h"
#include "page_requests/hand_over.h"
#include "page_requests/requests_log.h"
#include "popups/popup_watch.h"
#include "protection/page_hiding.h"

#include <QUuid>
#include <QWebEngineCertificateError>
#include <QWebEngineView>

namespace {

// Links of the certificate page, which the page itself acts on: they never
// leave the browser.
const QString certificate_scheme = QStringLiteral("tarnel-certificate");

}  // namespace

BrowserPage::BrowserPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
    , hiding(new PageHiding(this))
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 reports the problem by signal, Qt 5 through the virtual certificateError below; both
    // let allows_certificate decide.
    connect(this, &QWebEnginePage::certificateError, this, [this](QWebEngineCertificateError error) {
        if (allows_certificate(error))
            error.acceptCertificate();
        else
            error.rejectCertificate();
    });
#endif
}

bool BrowserPage::failed_where_asked() const
{
    return url() == asked_for;
}

const CertificateProblem *BrowserPage::certificate_problem_of(const QUrl &address) const
{
    // The pointer leads into bad_certificate, whose contents the next refused certificate
    // replaces, so use it at once and do not keep it.
    return bad_certificate && bad_certificate->url == address ? &*bad_certificate : nullptr;
}

QString BrowserPage::certificate_link(const QString &choice) const
{
    return QStringLiteral("%1:%2/%3").arg(certificate_scheme, choice, certificate_token);
}

void BrowserPage::triggerAction(WebAction action, bool checked)
{
    // Forgetting the address before the engine stops keeps failed_where_asked from matching the
    // address of the stopped load.
    if (action == Stop)
        asked_for = QUrl();
    // The page's own menu goes back and forward as the toolbar does.
    auto *web_view = view_of(this);
    if (web_view && (action == Back || action == Forward))
        step_through_history(web_view, action == Back ? -1 : 1);
    else
        QWebEnginePage::triggerAction(action, checked);
}

bool BrowserPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool is_main_frame)
{
    if (url.scheme() == certificate_scheme) {
        // The engine ends a refused navigation as a failed load, which is
        // not the shown page's failure.
        asked_for = url;
        certificate_choice(url);
        return false;
    }
    if (is_for_another_program(url)) {
        // Another program's address leaves the page as it was.
        asked_for = url;
        emit handOverRequested(url);
        return false;
    }
    const bool accepted = QWebEnginePage::acceptNavigationRequest(url, type, is_main_frame);
    // A subframe must not change asked_for: the main page's address would no longer match, and its
    // failure would go unshown.
    if (accepted && is_main_frame)
        asked_for = url;
    if (accepted)
        hiding->navigating(url, is_main_frame);
    return accepted;
}

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
bool BrowserPage::certificateError(const QWebEngineCertificateError &error)
{
    return allows_certificate(error);
}
#endif

bool BrowserPage::allows_certificate(const QWebEngineCertificateError &error)
{
    CertificateProblem problem = ::certificate_problem(error);
    // An exception holds for one host and one digest in this profile, so another certificate on
    // the same host is refused again. A problem that is not overridable is refused whatever
    // exceptions exist.
    if (problem.overridable && CertificateExceptions::of(profile()).allows(problem.url.host(), problem.digest))
        return true;
    qCWarning(lcRequests) << "refused the certificate of" << problem.url.toString() << ":" << problem.error
                          << problem.engine_text;
    // Moved only after the log line above has read it.
    bad_certificate = std::move(problem);
    // A new token for each refusal makes the links of an earlier certificate page dead.
    certificate_token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return false;
}

bool BrowserPage::javaScriptConfirm(const QUrl &origin, const QString &message)
{
    if (!is_leave_question(message))
        return QWebEnginePage::javaScriptConfirm(origin, message);
    // Sent before the question is put, and stayChosen follows only when the user stays; leaving
    // sends no second signal.
    emit leaveQuestionAsked();
    const bool leave = ask_to_leave(view_of(this));
    if (!leave)
        emit stayChosen();
    return leave;
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                           const QString &source)
{
    // Scripts in the page report to the browser through console messages. Those recognised here
    // become signals and are not passed on as console output.
    if (message == clipboard_read_marker()) {
        emit clipboardReadRequested();
        return;
    }
    if (const std::optional<QUrl> address = blocked_popup_address(this, message)) {
        emit popupBlocked(*address);
        return;
    }
    QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
}

// A page of the web could ask for these addresses too; only the certificate
// page knows the token of the problem it shows.
void BrowserPage::certificate_choice(const QUrl &link)
{
    const QString path = link.path();
    // The empty-token check matters: without it, a path such as "proceed/" would pass the ending
    // test once the token is cleared.
    if (!bad_certificate || certificate_token.isEmpty() || !path.endsWith(QLatin1Char('/') + certificate_token))
        return;
    auto *view = view_of(this);
    if (path.startsWith(QLatin1String("proceed/")) && bad_certificate->overridable) {
        // The exception must be in place before load, which meets the same certificate again.
        // Clearing the token makes the link work once, and the address is copied because a new
        // refusal overwrites bad_certificate.
        CertificateExceptions::of(profile()).allow(bad_certificate->url.host(), bad_certificate->digest);
        const QUrl address = bad_certificate->url;
        certificate_token.clear();
        load(address);
    } else if (path.startsWith(QLatin1String("back/")) && view) {
        step_through_history(view, -1);
    }
}
