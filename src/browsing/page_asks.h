#pragma once

#include "browsing/user_input.h"

#include <QObject>

#include <array>

class QWebEnginePage;

// What a page can set off again and again (a print dialog, a sign-in, a
// hand-over to another program) is asked one question at a time: asks while
// one is open are dropped. Once the user has turned the page down often
// enough, its further asks are refused unasked until the user acts on the
// page again. The record lives with its page.
class PageAsks : public QObject
{
    Q_OBJECT

public:
    enum class Kind { print, sign_in, hand_over };

    static PageAsks &of(QWebEnginePage *page);

    // True when the page may be asked now; the question is then open until
    // `answered` is called.
    bool open(Kind kind);
    void answered(Kind kind, bool refused);

private:
    explicit PageAsks(QWebEnginePage *page);

    struct State
    {
        bool open = false;
        int refusals = 0;
        UserInput::TimePoint last_refusal{};
    };

    QWebEnginePage *const page;
    std::array<State, 3> states;
};
