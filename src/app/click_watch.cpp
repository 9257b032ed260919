/*
 * Makes a widget clickable through an event filter that runs an action when the left button is
 * released inside it. The filter is a child of the widget and goes away with it, so an action must
 * not delete the widget directly while it runs.
 */
#include "app/click_watch.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {

class ClickWatch : public QObject
{
public:
    ClickWatch(QWidget *widget, std::function<void()> action)
        : QObject(widget)
        , action(std::move(action))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        auto *release = static_cast<QMouseEvent *>(event);
        // Released outside, the press is taken back, as with a button.
        if (release->button() == Qt::LeftButton && static_cast<QWidget *>(watched)->rect().contains(release->pos()))
            action();
        // The release still reaches the widget's own handling, also after the action has run.
        return false;
    }

private:
    const std::function<void()> action;
};

}  // namespace

void on_click(QWidget *widget, std::function<void()> action)
{
    widget->installEventFilter(new ClickWatch(widget, std::move(action)));
    widget->setCursor(Qt::PointingHandCursor);
}
