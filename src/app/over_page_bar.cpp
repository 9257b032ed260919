#include "app/over_page_bar.h"

#include <QEvent>
#include <QTabWidget>

OverPageBar::OverPageBar(QTabWidget *tabs)
    : QFrame(tabs)
    , tabs(tabs)
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    tabs->installEventFilter(this);
    hide();
}

void OverPageBar::setVisible(bool visible)
{
    if (visible)
        place();
    QFrame::setVisible(visible);
    if (visible)
        raise();
}

bool OverPageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tabs && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    return QFrame::eventFilter(watched, event);
}

void OverPageBar::place()
{
    QWidget *page = tabs->currentWidget();
    if (!page)
        return;
    const QPoint top_left = page->mapTo(tabs, QPoint(0, 0));
    setGeometry(top_left.x(), top_left.y(), page->width(), sizeHint().height());
}
