/*
 * Keeps frames over the top of a page without using a layout: a bar is a direct child of the area
 * and sets its own geometry. Bars find one another among the area's direct children, and the
 * number a bar gets on being shown decides its place in the stack. They are placed again when the
 * area is resized or laid out and when a bar comes or goes.
 */
#include "app/over_page_bar.h"

#include <QEvent>
#include <QTabWidget>

// The page is asked for at each placing and not stored, since the current tab changes.
OverPageBar::OverPageBar(QTabWidget *tabs)
    : OverPageBar(tabs, [tabs] { return tabs->currentWidget(); })
{
}

OverPageBar::OverPageBar(QWidget *area, std::function<QWidget *()> page)
    : QFrame(area)
    , area(area)
    , page(std::move(page))
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    area->installEventFilter(this);
    // Hidden explicitly, because Qt would otherwise show the bar along with its area.
    hide();
}

// Bars shown at once stack in the order they came, none over another; the
// others close up when one goes.
void OverPageBar::setVisible(bool visible)
{
    static quint64 shown_count = 0;
    // A bar shown while already showing keeps its number; one that was hidden gets a new one and
    // goes to the bottom of the stack.
    if (visible && isHidden())
        shown_order = ++shown_count;
    // Placed before it becomes visible, so that it is first painted where it belongs.
    if (visible)
        place();
    QFrame::setVisible(visible);
    if (visible)
        raise();
    for (OverPageBar *other : area->findChildren<OverPageBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other != this && other->isVisible())
            other->place();
    }
}

bool OverPageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == area && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    return QFrame::eventFilter(watched, event);
}

void OverPageBar::place()
{
    QWidget *shown = page();
    if (!shown)
        return;
    int above = 0;
    for (const OverPageBar *other : area->findChildren<OverPageBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        // With earlier bars 30 and 40 pixels high, this one starts 70 below the page's top.
        if (other != this && other->isVisible() && other->shown_order < shown_order)
            above += other->height();
    }
    const QPoint top_left = shown->mapTo(area, QPoint(0, 0));
    setGeometry(top_left.x(), top_left.y() + above, shown->width(), sizeHint().height());
}
