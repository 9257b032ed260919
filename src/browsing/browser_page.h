#pragma once

#include "page_requests/certificate_problem.h"

#include <QUrl>
#include <QWebEnginePage>

#include <optional>

// A tab's page. It remembers the address of the last navigation of its main
// frame, which tells a failed load apart from loads that only ended: a
// navigation that became a download, or a load cut short by a newer one.
// It also keeps the certificate problem that stopped a load, for the page
// that explains it, and acts on that page's "Go Back" and "Proceed".
class PageHiding;

class BrowserPage : public QWebEnginePage
{
    Q_OBJECT

public:
    BrowserPage(QWebEngineProfile *profile, QObject *parent);

    // Whether a load that just ended in failure failed at the address last
    // asked for. A download leaves the page where it was, a load cut short
    // leaves it at an older address, and a stopped one was the user's wish:
    // none is a failure to show.
    bool failed_where_asked() const;

    void triggerAction(WebAction action, bool checked = false) override;

    // The certificate problem that stopped the load of `address`, if one did.
    const CertificateProblem *certificate_problem_of(const QUrl &address) const;
    // The address of a link on the certificate page: `choice` is "back" or
    // "proceed". Only the links of the problem last seen act.
    QString certificate_link(const QString &choice) const;

    // The ads it hides by the filter lists' element-hiding rules.
    PageHiding *element_hiding() const { return hiding; }

signals:
    // The page's script was refused the clipboard and asks the user.
    void clipboardReadRequested();
    // The page went to an address for another program, which it was not
    // let do.
    void handOverRequested(const QUrl &address);
    // The page asks whether the user wants to leave it, and the answer.
    void leaveQuestionAsked();
    void stayChosen();
    // The page tried to open a window without the user's click.
    void popupBlocked(const QUrl &address);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool is_main_frame) override;
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    bool certificateError(const QWebEngineCertificateError &error) override;
#endif
    bool javaScriptConfirm(const QUrl &origin, const QString &message) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override;

private:
    // Whether the load may go on despite the certificate problem; a problem
    // not let through is kept for the page that explains it.
    bool allows_certificate(const QWebEngineCertificateError &error);
    void certificate_choice(const QUrl &link);

    PageHiding *const hiding;
    QUrl asked_for;
    std::optional<CertificateProblem> bad_certificate;
    QString certificate_token;
};
