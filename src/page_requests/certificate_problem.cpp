/*
 * Turns a certificate error of the web engine into a warning page. certificate_problem() copies
 * what is needed out of the engine's object into a plain CertificateProblem, and the other two
 * functions work from that copy alone. certificate_page_html() calls certificate_reason() for the
 * sentence that explains the error, then adds the links and a table of the certificate's details.
 * The current time is passed in as a parameter, so the same problem and the same time give the
 * same text.
 */
#include "page_requests/certificate_problem.h"

#include "compat/web_engine.h"
#include <QSslCertificate>
#include <QStringList>
#include <QWebEngineCertificateError>

namespace {

// Each text continues the page's sentence "The connection to ... is not secure: ", so it starts in
// lower case and ends with a full stop. Codes without a case of their own get the general wording
// of the default branch.
QString reason_for_error(int error)
{
    switch (error) {
    case QWebEngineCertificateError::CertificateAuthorityInvalid:
        return QStringLiteral("its certificate is not issued by an authority this browser trusts "
                              "(it may be self-signed).");
    case QWebEngineCertificateError::CertificateDateInvalid:
        return QStringLiteral("its certificate has expired or is not yet valid.");
    case QWebEngineCertificateError::CertificateCommonNameInvalid:
    case QWebEngineCertificateError::CertificateNonUniqueName:
    case QWebEngineCertificateError::CertificateNameConstraintViolation:
        return QStringLiteral("its certificate is for another site.");
    case QWebEngineCertificateError::CertificateRevoked:
        return QStringLiteral("its certificate has been revoked by its issuer.");
    case QWebEngineCertificateError::CertificateWeakSignatureAlgorithm:
    case QWebEngineCertificateError::CertificateWeakKey:
        return QStringLiteral("its certificate uses weak security.");
    default:
        return QStringLiteral("its certificate is not valid.");
    }
}

// Several common names are joined with commas. A certificate without one falls back to Qt's
// display name, and if that is empty too the result is "(unnamed)", so the page does not show a
// blank entry.
QString names_of(const QSslCertificate &certificate, bool issuer)
{
    const QStringList names = issuer ? certificate.issuerInfo(QSslCertificate::CommonName)
                                     : certificate.subjectInfo(QSslCertificate::CommonName);
    if (!names.isEmpty())
        return names.join(QStringLiteral(", "));
    const QString whole = issuer ? certificate.issuerDisplayName() : certificate.subjectDisplayName();
    return whole.isEmpty() ? QStringLiteral("(unnamed)") : whole;
}

QString date_text(const QDateTime &time)
{
    // The format appends the letters UTC as fixed text, so the time must be converted first: 14:00
    // at two hours ahead of UTC becomes "12:00 UTC". An invalid time gives "unknown".
    return time.isValid() ? time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'")) : QStringLiteral("unknown");
}

}  // namespace

CertificateProblem certificate_problem(const QWebEngineCertificateError &error)
{
    CertificateProblem problem;
    problem.url = error.url();
    problem.error = certificate_error_code(error);
    problem.engine_text = certificate_error_text(error);
    problem.overridable = error.isOverridable();
    const QList<QSslCertificate> chain = error.certificateChain();
    // With an empty chain the names and the digest stay empty and both dates stay invalid.
    // certificate_reason() then adds no sentence about dates, and the page shows "unknown" for
    // them.
    if (!chain.isEmpty()) {
        // The chain starts with the site's own certificate, followed by those of its issuers. This
        // is a reference into `chain`, so it must not outlive that list.
        const QSslCertificate &own = chain.first();
        problem.subject = names_of(own, false);
        problem.issuer = names_of(own, true);
        problem.valid_from = own.effectiveDate();
        problem.valid_until = own.expiryDate();
        problem.digest = own.digest(QCryptographicHash::Sha256);
    }
    return problem;
}

QString certificate_reason(const CertificateProblem &problem, const QDateTime &now)
{
    // At most one sentence about dates follows the reason, and expiry is looked at first. An
    // untrusted certificate valid until 2024-03-01 00:00 UTC, seen a day later, gets the
    // self-signed wording plus " It expired on 2024-03-01 00:00 UTC." Invalid dates are skipped,
    // since they say nothing about validity.
    QString reason = reason_for_error(problem.error);
    // The engine names one error when there are several: a self-signed
    // certificate that has also expired is reported as untrusted.
    if (problem.valid_until.isValid() && problem.valid_until < now)
        reason += QStringLiteral(" It expired on %1.").arg(date_text(problem.valid_until));
    else if (problem.valid_from.isValid() && problem.valid_from > now)
        reason += QStringLiteral(" It is not valid before %1.").arg(date_text(problem.valid_from));
    return reason;
}

QString certificate_page_html(const CertificateProblem &problem, const QString &back_link,
                              const QString &proceed_link, const QDateTime &now)
{
    // Escaped once here because the host is used twice below, in the reason and in the "Proceed"
    // link.
    const QString host = problem.url.host().toHtmlEscaped();
    // All values go into a single arg() call, which replaces the markers in one pass. With chained
    // calls, a "%2" inside an earlier value would be taken for a marker and filled by the next
    // one. The links are escaped as well because they stand inside quoted attributes.
    QString html = QStringLiteral(
                       "<html><head><title>Connection not secure</title><style>"
                       "body{font-family:sans-serif;max-width:44em;margin:3em auto;padding:0 1em;line-height:1.5}"
                       "dt{font-weight:bold}dd{margin:0 0 .5em 1.5em}a.button{display:inline-block;padding:.4em 1.2em;"
                       "border:1px solid #888;border-radius:4px;text-decoration:none}</style></head><body>"
                       "<h1>Connection not secure</h1>"
                       "<p id=\"reason\">The connection to <b>%1</b> is not secure: %2</p>"
                       "<p>Someone may be trying to read or change what you send to this site. "
                       "If it is a device of your own, such as a router, its certificate may simply not be known "
                       "to this browser.</p>"
                       "<p><a class=\"button\" id=\"back\" href=\"%3\">Go Back</a></p>")
                       .arg(host, certificate_reason(problem, now).toHtmlEscaped(), back_link.toHtmlEscaped());
    // For a problem that cannot be overridden the whole section is left out, and `proceed_link` is
    // not used at all.
    if (problem.overridable)
        html += QStringLiteral("<details id=\"advanced\"><summary>Advanced</summary>"
                               "<p>Only go on if you know why this certificate is not trusted. The exception "
                               "lasts until the browser is closed.</p>"
                               "<p><a id=\"proceed\" href=\"%1\">Proceed to %2 (unsafe)</a></p></details>")
                    .arg(proceed_link.toHtmlEscaped(), host);
    // Subject, issuer and engine text come from outside the program and are escaped before they
    // enter the page. The two dates need no escaping: date_text() yields only digits, fixed
    // punctuation and fixed words.
    html += QStringLiteral("<h2>The certificate</h2>"
                           "<dl><dt>Address</dt><dd>%1</dd><dt>Certificate for</dt><dd>%2</dd>"
                           "<dt>Issued by</dt><dd>%3</dd><dt>Valid from</dt><dd>%4</dd><dt>Valid until</dt><dd>%5</dd>"
                           "<dt>The engine says</dt><dd>%6</dd></dl>")
                .arg(problem.url.toString().toHtmlEscaped(), problem.subject.toHtmlEscaped(),
                     problem.issuer.toHtmlEscaped(), date_text(problem.valid_from), date_text(problem.valid_until),
                     problem.engine_text.toHtmlEscaped());
    return html + QStringLiteral("</body></html>");
}
