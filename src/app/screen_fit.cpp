#include "app/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int cascade_step = 32;

}  // namespace

QRect fit_into(const QRect &wanted, const QRect &available)
{
    const QSize size = wanted.size().boundedTo(available.size());
    const int x = std::clamp(wanted.x(), available.left(), available.right() - size.width() + 1);
    const int y = std::clamp(wanted.y(), available.top(), available.bottom() - size.height() + 1);
    return QRect(QPoint(x, y), size);
}

QRect centred_over(const QSize &size, const QRect &parent, const QRect &available)
{
    QRect placed(QPoint(), size);
    placed.moveCenter(parent.center());
    return fit_into(placed, available);
}

QRect cascaded_from(const QRect &origin, const QRect &available)
{
    QRect next = origin.translated(cascade_step, cascade_step);
    // At the screen's edge the cascade starts again from its top-left corner.
    if (!available.contains(next))
        next.moveTopLeft(available.topLeft() + QPoint(cascade_step, cascade_step));
    return fit_into(next, available);
}

QRect available_area(const QWidget *widget)
{
    QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void fit_on_screen(QWidget *window)
{
    const QRect available = available_area(window);
    if (available.isValid())
        window->setGeometry(fit_into(window->geometry(), available));
}

void place_over_parent(QWidget *dialog, const QSize &size)
{
    const QWidget *parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    const QRect available = available_area(parent ? parent : dialog);
    if (!available.isValid()) {
        dialog->resize(size);
        return;
    }
    dialog->setGeometry(centred_over(size, parent ? parent->geometry() : available, available));
}
