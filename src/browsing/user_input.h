#pragma once

#include <QHash>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

class QWebEnginePage;
class QWebEngineView;

// When the user last pressed a key or a mouse button on each page, seen by
// the browser where the page's scripts cannot reach: what a page may only do
// right after the user acted on it (share the screen), and what a page that
// was refused may ask again only once the user has acted on it since, read
// these times. One watch for the whole application.
class UserInput : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using TimePoint = std::chrono::steady_clock::time_point;

    static UserInput &instance();

    // The page's last key or click, if the user ever acted on it.
    std::optional<TimePoint> last_input(const QWebEnginePage *page) const;
    // True within a few seconds of a key or click on the page, as long as
    // the engine lets a page act on one.
    bool just_acted(const QWebEnginePage *page) const;
    // True when the user acted on the page after `moment`.
    bool acted_since(const QWebEnginePage *page, TimePoint moment) const;

    TimePoint now() const { return clock(); }
    // Tests move time on by a clock of their own.
    void set_clock(Clock chosen) { clock = std::move(chosen); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    UserInput();
    void note(QWebEngineView *view);

    Clock clock = &std::chrono::steady_clock::now;
    QHash<const QObject *, TimePoint> last;  // by view
};
