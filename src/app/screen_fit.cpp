/*
 * Works out window places by rectangle arithmetic and applies them to widgets. The calculating
 * functions take an available area and return a geometry: one moves and shrinks, one does so with
 * the frame counted in, and one steps a new window away from others. fit_on_screen() and
 * place_over_parent() set the result on a widget; while its frame is unknown they leave a
 * FrameWatch child behind, which fits the window once more when the real frame appears.
 */
#include "app/screen_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int cascade_step = 32;

// The frame's widths are the gaps between the outer and the inner rectangle, all zero while no
// frame is reported. right() and bottom() are inclusive in both, so the differences need no
// correction.
QMargins known_frame(const QWidget *window)
{
    const QRect outside = window->frameGeometry();
    const QRect inside = window->geometry();
    return QMargins(inside.left() - outside.left(), inside.top() - outside.top(), outside.right() - inside.right(),
                    outside.bottom() - inside.bottom());
}

QMargins expected_frame(const QWidget *window)
{
    const QMargins known = known_frame(window);
    if (!known.isNull())
        return known;
    // Side and bottom borders count as 0 until they are known.
    return QMargins(0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window), 0, 0);
}

// Fits the window once more when the window manager has framed it.
class FrameWatch : public QObject
{
public:
    static constexpr char name[] = "tarnel-frame-watch";

    // The window is the parent as well as the watched object, so the watch goes with it if a frame
    // is never reported.
    explicit FrameWatch(QWidget *window) : QObject(window), window(window)
    {
        setObjectName(QLatin1String(name));
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // Events that come before the frame is known pass by and the watch stays. The first one
        // with a frame ends it, so that later moves by the user are not undone.
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && !known_frame(window).isNull()) {
            const QRect available = available_area(window);
            if (available.isValid() && !available.contains(window->frameGeometry()))
                window->setGeometry(fit_with_frame(window->geometry(), known_frame(window), available));
            // Not a plain delete, as this runs inside the object's own event filter.
            deleteLater();
        }
        return false;
    }

private:
    QWidget *window;
};

void fit_with_expected_frame(QWidget *window, const QRect &wanted, const QRect &available)
{
    window->setGeometry(fit_with_frame(wanted, expected_frame(window), available));
    // Found by name: a class without its own meta-object would match any child.
    if (known_frame(window).isNull()
        && !window->findChild<QObject *>(QLatin1String(FrameWatch::name), Qt::FindDirectChildrenOnly))
        new FrameWatch(window);
}

}  // namespace

QRect fit_into(const QRect &wanted, const QRect &available)
{
    const QSize size = wanted.size().boundedTo(available.size());
    // In an area from 0 to 1919, a window 800 wide wanted at 1500 is held to 1919 - 800 + 1 =
    // 1120. The size is bounded first; otherwise the upper limit could fall below the lower one,
    // which std::clamp does not allow.
    const int x = std::clamp(wanted.x(), available.left(), available.right() - size.width() + 1);
    const int y = std::clamp(wanted.y(), available.top(), available.bottom() - size.height() + 1);
    return QRect(QPoint(x, y), size);
}

QRect fit_with_frame(const QRect &client, const QMargins &frame, const QRect &available)
{
    // In an area that starts at 0, an inside at y 0 with a title bar of 30 has its outer top at
    // -30; that moves to 0, and the inside ends up at 30.
    return fit_into(client.marginsAdded(frame), available).marginsRemoved(frame);
}

QRect cascaded_from(const QRect &origin, const QRect &available, const std::vector<QRect> &taken)
{
    const auto is_taken = [&taken](const QPoint &place) {
        // A place counts as taken when it is near another window's corner, not just equal to it:
        // the distances across and down add up to less than 32.
        return std::any_of(taken.begin(), taken.end(), [&place](const QRect &other) {
            return (other.topLeft() - place).manhattanLength() < cascade_step;
        });
    };
    const QSize size = origin.size().boundedTo(available.size());
    // The room a window of that size has to move in, across and down; at the
    // far edge the cascade starts again from the near one. A window as tall
    // as the screen still steps across.
    const int room_x = std::max(0, available.width() - size.width());
    const int room_y = std::max(0, available.height() - size.height());
    const auto stepped = [](int from, int steps, int room) {
        // With a room of 100 and an origin 90 in, one step gives (90 + 32) % 101 = 21. The + 1
        // lets a window stand exactly at the far edge, and an origin before the near edge counts
        // as 0.
        return room > 0 ? (std::max(0, from) + steps * cascade_step) % (room + 1) : 0;
    };
    // Enough steps to cross the larger room and wrap: a room of 400 gives 400 / 32 + 2 = 14.
    const int most_steps = std::max(room_x, room_y) / cascade_step + 2;
    QRect placed;
    for (int steps = 1; steps <= most_steps; ++steps) {
        const QPoint place(available.left() + stepped(origin.left() - available.left(), steps, room_x),
                           available.top() + stepped(origin.top() - available.top(), steps, room_y));
        placed = QRect(place, size);
        if (place != origin.topLeft() && !is_taken(place))
            break;
    }
    // When no step finds a free place, this is the last one tried.
    return placed;
}

QRect available_area(const QWidget *widget)
{
    QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without a screen the rectangle is null, which the fitting functions below detect with
    // isValid().
    return screen ? screen->availableGeometry() : QRect();
}

void fit_on_screen(QWidget *window)
{
    const QRect available = available_area(window);
    if (!available.isValid())
        return;
    fit_with_expected_frame(window, window->geometry(), available);
}

void place_over_parent(QWidget *dialog, const QSize &size)
{
    const QWidget *parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    const QRect available = available_area(parent ? parent : dialog);
    if (!available.isValid()) {
        dialog->resize(size);
        return;
    }
    QRect centred(QPoint(), size);
    // A dialog without a parent is centred in the available area instead.
    centred.moveCenter((parent ? parent->geometry() : available).center());
    fit_with_expected_frame(dialog, centred, available);
}
