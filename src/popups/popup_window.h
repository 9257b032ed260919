#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QWebEngineView;

// A window a page opened with a size of its own (a sign-in or payment
// pop-up): the page, and above it its address, read-only, with the security
// indicator. It takes the size the page asks for, within the screen, and
// closes when the page closes itself.
class PopupWindow : public QWidget
{
    Q_OBJECT

public:
    // Takes `view` into the new window. `owner` must end the pop-up before
    // the profile of its page ends.
    PopupWindow(QWebEngineView *view, QWidget *owner);

    QWebEngineView *web_view() const { return view; }
    QLineEdit *address() const { return address_line; }

private:
    void take_size(const QRect &asked);

    QWebEngineView *const view;
    QLineEdit *const address_line;
    QLabel *const security;
};
