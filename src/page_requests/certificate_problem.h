#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

class QWebEngineCertificateError;

// What was wrong with the certificate of a page that could not be shown.
struct CertificateProblem
{
    QUrl url;
    int error = 0;  // the engine's error code
    QString engine_text;
    bool overridable = false;
    QString subject;
    QString issuer;
    QDateTime valid_from;
    QDateTime valid_until;
    QByteArray digest;  // SHA-256 of the site's own certificate
};

CertificateProblem certificate_problem(const QWebEngineCertificateError &error);

// The reason in plain words, with what the dates say at `now`.
QString certificate_reason(const CertificateProblem &problem, const QDateTime &now);

// "Connection not secure": the reason, the site and its certificate, "Go
// Back" to `back_link` and, only when the problem may be overridden,
// "Proceed to {host} (unsafe)" to `proceed_link` behind "Advanced".
QString certificate_page_html(const CertificateProblem &problem, const QString &back_link,
                              const QString &proceed_link, const QDateTime &now);
