#include "support/modal_driver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

namespace testsupport {

void when_modal_shows(std::function<void(QWidget *dialog)> action, int timeout_ms)
{
    auto *timer = new QTimer;
    auto *elapsed = new QElapsedTimer;
    elapsed->start();
    QObject::connect(timer, &QTimer::timeout, [timer, elapsed, action, timeout_ms] {
        QWidget *dialog = QApplication::activeModalWidget();
        const bool ready = dialog && dialog->isVisible();
        if (!ready && elapsed->elapsed() < timeout_ms)
            return;
        timer->stop();
        timer->deleteLater();
        delete elapsed;
        if (ready)
            action(dialog);
    });
    timer->start(20);
}

void accept_next_message_box(SeenMessage *seen)
{
    when_modal_shows([seen](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        if (!box)
            return;
        seen->shown = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        box->accept();
    });
}

}  // namespace testsupport
