/*
 * Lets the user pick a certificate for a server that asks for one, and passes the choice back to
 * the engine. answer_client_certificate() runs the dialog modally, reads the chosen row and uses
 * it as an index into the same certificate list that filled the rows. Anything but an accepted
 * dialog with a valid row ends in an answer of "none".
 */
#include "page_requests/client_certificate_dialog.h"

#include "page_requests/permission_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSslCertificate>
#include <QVBoxLayout>
#include <QWebEngineClientCertificateSelection>

namespace {

// Common names are preferred, with Qt's display names as the fallback. A row reads like "Ann
// (issued by Example CA, valid until 2030-01-31)".
QString certificate_row(const QSslCertificate &certificate)
{
    const QString subject = certificate.subjectInfo(QSslCertificate::CommonName).join(QStringLiteral(", "));
    const QString issuer = certificate.issuerInfo(QSslCertificate::CommonName).join(QStringLiteral(", "));
    return QObject::tr("%1 (issued by %2, valid until %3)")
        .arg(subject.isEmpty() ? certificate.subjectDisplayName() : subject,
             issuer.isEmpty() ? certificate.issuerDisplayName() : issuer,
             certificate.expiryDate().toString(QStringLiteral("yyyy-MM-dd")));
}

}  // namespace

ClientCertificateDialog::ClientCertificateDialog(const QWebEngineClientCertificateSelection &selection,
                                                 QWidget *parent)
    : QDialog(parent),
      list(new QListWidget(this)),
      send_button(new QPushButton(tr("Send"), this)),
      dont_send_button(new QPushButton(tr("Don't send"), this))
{
    setWindowTitle(tr("Choose a Certificate"));
    auto *question = new QLabel(
        tr("%1 asks for a certificate to identify you.").arg(site_name(permission_origin(selection.host()))), this);
    question->setWordWrap(true);
    // Rows are added in the order of the selection's list and must stay so: the row number is
    // later used as the index of the certificate.
    for (const QSslCertificate &certificate : selection.certificates())
        list->addItem(certificate_row(certificate));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(send_button);
    buttons->addWidget(dont_send_button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addWidget(list);
    layout->addLayout(buttons);

    // Declining is the default button, and "Send" is enabled only while the list has a current
    // row, so an empty list cannot be accepted with it.
    dont_send_button->setDefault(true);
    send_button->setEnabled(false);
    connect(list, &QListWidget::currentRowChanged, this, [this](int row) { send_button->setEnabled(row >= 0); });
    connect(send_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(dont_send_button, &QPushButton::clicked, this, &QDialog::reject);
}

// The dialog's result counts before the list does: with row 2 current, "Send" gives 2, but "Don't
// send" or closing the window gives -1.
int ClientCertificateDialog::chosen() const
{
    return result() == QDialog::Accepted ? list->currentRow() : -1;
}

void answer_client_certificate(QWebEngineClientCertificateSelection selection, QWidget *parent)
{
    ClientCertificateDialog dialog(selection, parent);
    dialog.exec();
    const int row = dialog.chosen();
    // The range check keeps at() within the list. Both branches answer the selection, so the
    // server's request is not left open.
    if (row >= 0 && row < selection.certificates().size())
        selection.select(selection.certificates().at(row));
    else
        selection.selectNone();
}
