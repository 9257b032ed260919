#pragma once

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

class QUrl;
class QWebEnginePage;
class QWebEngineProfile;

// The certificates the user chose to accept despite their problem, per host
// and certificate. They belong to one profile (a private window's are its
// own) and last as long as it: they are never stored.
class CertificateExceptions : public QObject
{
    Q_OBJECT

public:
    static CertificateExceptions &of(QWebEngineProfile *profile);

    bool allows(const QString &host, const QByteArray &digest) const;
    void allow(const QString &host, const QByteArray &digest);
    // Whether pages of `address` are shown with a certificate the user
    // accepted, and so are not secure.
    bool accepted_for(const QUrl &address) const;

private:
    explicit CertificateExceptions(QWebEngineProfile *profile);

    QSet<QPair<QString, QByteArray>> accepted;
};

// The security indicator's icon for what the page shows: as for its address,
// except that a page shown with a certificate the user accepted is not secure.
QString page_security_icon(QWebEnginePage *page);
