/*
 * Answers dialogs that would otherwise hold a test inside their own event loop. when_modal_shows
 * polls with a timer, which keeps firing in that loop, and the file dialog and message box helpers
 * are built on it. DialogRefuser instead watches the whole application through an event filter and
 * closes matching dialogs as they show.
 */
#include "support/modal_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace testsupport {

void when_modal_shows(const char *class_name, std::function<void(QWidget *dialog)> action, int timeout_ms)
{
    auto *timer = new QTimer;
    auto *elapsed = new QElapsedTimer;
    elapsed->start();
    // The timer and clock have no parent and are freed on a match or on timeout; after a timeout
    // the action is never run. `class_name` is kept as a bare pointer, so its text must outlive
    // the wait.
    QObject::connect(timer, &QTimer::timeout, [timer, elapsed, action, timeout_ms, class_name] {
        QWidget *dialog = QApplication::activeModalWidget();
        const bool ready = dialog && dialog->isVisible() && dialog->inherits(class_name);
        if (!ready && elapsed->elapsed() < timeout_ms)
            return;
        // Stopped before the action runs: the action may start another event loop, where a further
        // tick would use the deleted clock.
        timer->stop();
        timer->deleteLater();
        delete elapsed;
        if (ready)
            action(dialog);
    });
    timer->start(20);
}

void answer_next_file_dialog(const QString &path, QString *title)
{
    when_modal_shows("QFileDialog", [path, title](QWidget *dialog) {
        auto *chooser = static_cast<QFileDialog *>(dialog);
        if (title)
            *title = chooser->windowTitle();
        if (chooser->nameFilters().contains(QStringLiteral("All Files (*)")))
            chooser->selectNameFilter(QStringLiteral("All Files (*)"));
        chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        // Called by name because QFileDialog declares accept() protected.
        QMetaObject::invokeMethod(chooser, "accept");
    });
}

void answer_next_message_box(SeenMessage *seen, int button)
{
    // `seen` is written later, from the timer, so it must still exist then; `shown` stays false if
    // no box comes.
    when_modal_shows("QMessageBox", [seen, button](QWidget *dialog) {
        auto *box = static_cast<QMessageBox *>(dialog);
        seen->shown = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        // A button the box lacks gives null, as NoButton does, and the box is then accepted.
        if (QAbstractButton *chosen = box->button(QMessageBox::StandardButton(button)))
            chosen->click();
        else
            box->accept();
    });
}

void accept_next_message_box(SeenMessage *seen)
{
    answer_next_message_box(seen, QMessageBox::NoButton);
}

DialogRefuser::DialogRefuser(const char *class_name, int after_ms)
    : class_name(class_name),
      after_ms(after_ms)
{
    QApplication::instance()->installEventFilter(this);
}

DialogRefuser::~DialogRefuser()
{
    QApplication::instance()->removeEventFilter(this);
}

bool DialogRefuser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->inherits(class_name)) {
        ++count;
        // The dialog may be gone before the delay ends, hence the QPointer. A widget that is no
        // QDialog is counted but not closed.
        QPointer<QDialog> dialog(qobject_cast<QDialog *>(watched));
        QTimer::singleShot(after_ms, this, [dialog] {
            if (dialog)
                dialog->reject();
        });
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace testsupport
