#pragma once

#include <QObject>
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

// Answers the next file dialog with `path`, typed into its name field as a
// user would, and notes the dialog's title. "All Files (*)" is chosen first
// where the dialog offers it, so that no suffix is added to the name.
void answer_next_file_dialog(const QString &path, QString *title = nullptr);

// Closes the next message box with `button`, noting what it said.
void answer_next_message_box(SeenMessage *seen, int button);
// Closes the next message box with its default button, noting what it said.
void accept_next_message_box(SeenMessage *seen);

// While it lives, closes every dialog of the class `class_name` shown, as
// Escape would, a moment after it shows, and counts them: for pages that ask
// again and again.
class DialogRefuser : public QObject
{
public:
    explicit DialogRefuser(const char *class_name, int after_ms = 200);
    ~DialogRefuser() override;

    int shown() const { return count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const char *const class_name;
    const int after_ms;
    int count = 0;
};

}  // namespace testsupport
