#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace testsupport {

// Runs `action` on the next modal dialog once it is shown, from inside the
// dialog's own event loop. Call it before the code that opens the dialog.
void when_modal_shows(std::function<void(QWidget *dialog)> action, int timeout_ms = 20000);

struct SeenMessage
{
    bool shown = false;
    QString title;
    QString text;
};

// Closes the next message box with its default button, noting what it said.
void accept_next_message_box(SeenMessage *seen);

}  // namespace testsupport
