#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace testsupport {

// Runs `action` on the next modal dialog of the class `class_name` once it is
// shown, from inside the dialog's own event loop. Call it before the code that
// opens the dialog; for a dialog opened from another one, call it from the
// action on the outer dialog.
void when_modal_shows(const char *class_name, std::function<void(QWidget *dialog)> action,
                      int timeout_ms = 20000);

struct SeenMessage
{
    bool shown = false;
    QString title;
    QString text;
};

// Closes the next message box with `button`, noting what it said.
void answer_next_message_box(SeenMessage *seen, int button);
// Closes the next message box with its default button, noting what it said.
void accept_next_message_box(SeenMessage *seen);

}  // namespace testsupport
