#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class QWebEngineClientCertificateSelection;

// Asks which certificate of the user's to send to a server that asks for one.
// "Don't send" is chosen unless the user picks a certificate.
class ClientCertificateDialog : public QDialog
{
    Q_OBJECT

public:
    ClientCertificateDialog(const QWebEngineClientCertificateSelection &selection, QWidget *parent);

    // The row chosen, -1 for none.
    int chosen() const;

    QListWidget *const list;
    QPushButton *const send_button;
    QPushButton *const dont_send_button;
};

// Runs the dialog and answers the engine.
void answer_client_certificate(QWebEngineClientCertificateSelection selection, QWidget *parent);
