/*
 * Keeps, for each web view, the time of the user's last key press, mouse press or touch. A filter
 * on the application sees the events before their receivers do; view_holding climbs from the
 * receiver to the view around it, and note() stores the clock's time under that view. Questions
 * come by page, so last_input first finds the page's view, and just_acted and acted_since compare
 * the time it returns.
 */
#include "browsing/user_input.h"

#include "compat/web_engine.h"
#include <QCoreApplication>
#include <QEvent>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// How long the engine lets a page act on one click or key.
constexpr std::chrono::seconds activation_time{5};

QWebEngineView *view_holding(QObject *object)
{
    for (; object; object = object->parent()) {
        if (auto *view = qobject_cast<QWebEngineView *>(object))
            return view;
        // A separate window, such as a dialog whose parent is a view, is not part of the page, so
        // the climb ends there. The view is tested first, so one that is itself a window still
        // counts.
        if (object->isWidgetType() && static_cast<QWidget *>(object)->isWindow())
            return nullptr;
    }
    return nullptr;
}

}  // namespace

UserInput &UserInput::instance()
{
    // Made at the first call and never deleted. The application object must exist by then, because
    // the constructor installs a filter on it.
    static UserInput *const input = new UserInput;
    return *input;
}

UserInput::UserInput()
{
    QCoreApplication::instance()->installEventFilter(this);
}

std::optional<UserInput::TimePoint> UserInput::last_input(const QWebEnginePage *page) const
{
    // A page without a view looks up null, which is never stored, and so has no input either.
    const auto found = page ? last.constFind(view_of(page)) : last.constEnd();
    if (found == last.constEnd())
        return std::nullopt;
    return *found;
}

bool UserInput::just_acted(const QWebEnginePage *page) const
{
    const auto acted = last_input(page);
    // The limit is included: after a click at second 10 this holds up to second 15.
    return acted && clock() - *acted <= activation_time;
}

bool UserInput::acted_since(const QWebEnginePage *page, TimePoint moment) const
{
    const auto acted = last_input(page);
    // Input at exactly `moment` does not count.
    return acted && *acted > moment;
}

bool UserInput::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        if (QWebEngineView *view = view_holding(watched))
            note(view);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void UserInput::note(QWebEngineView *view)
{
    // Connected only at a view's first input, so that later ones do not pile up connections. The
    // removal keeps a new view at the same address from inheriting the old one's time.
    if (!last.contains(view))
        connect(view, &QObject::destroyed, this, [this, view] { last.remove(view); });
    last.insert(view, clock());
}
