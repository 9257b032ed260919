/*
 * Remembers, for each web profile, which certificates were accepted for which hosts, and picks the
 * security icon accordingly. Callers get the profile's one object through `of`, add to it with
 * allow and ask it with allows or accepted_for. Hosts are lowercased on the way in and on lookup,
 * so their case never matters.
 */
#include "page_requests/certificate_exceptions.h"

#include "browsing/page_display.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>

CertificateExceptions::CertificateExceptions(QWebEngineProfile *profile)
    : QObject(profile)
{
}

CertificateExceptions &CertificateExceptions::of(QWebEngineProfile *profile)
{
    if (auto *found = profile->findChild<CertificateExceptions *>(QString(), Qt::FindDirectChildrenOnly))
        return *found;
    // Made on first use as a child of the profile, which is how later calls find it and why it is
    // deleted with the profile.
    return *new CertificateExceptions(profile);
}

bool CertificateExceptions::allows(const QString &host, const QByteArray &digest) const
{
    return accepted.contains({host.toLower(), digest});
}

void CertificateExceptions::allow(const QString &host, const QByteArray &digest)
{
    accepted.insert({host.toLower(), digest});
}

bool CertificateExceptions::accepted_for(const QUrl &address) const
{
    if (address.scheme() != QLatin1String("https"))
        return false;
    const QString host = address.host().toLower();
    // An address does not tell the certificate, so one accepted digest marks the host's https
    // pages as a whole. The set is keyed by host and digest together, hence the scan.
    for (const auto &exception : accepted) {
        if (exception.first == host)
            return true;
    }
    return false;
}

QString page_security_icon(QWebEnginePage *page)
{
    // Asked first, because the address alone would give such a page the icon of an ordinary https
    // page.
    if (CertificateExceptions::of(page->profile()).accepted_for(page->url()))
        return QStringLiteral("security-low");
    return security_icon_for(page->url().toString());
}
