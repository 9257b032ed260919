#include "browsing/sleepy_tab_bar.h"

#include <QPainter>
#include <QVariant>

// The mark travels with the tab when tabs move.
void SleepyTabBar::set_asleep(int index, bool asleep)
{
    if (index < 0 || index >= count())
        return;
    setTabData(index, asleep);
    update(tabRect(index));
}

bool SleepyTabBar::is_asleep(int index) const
{
    return tabData(index).toBool();
}

void SleepyTabBar::paintEvent(QPaintEvent *event)
{
    QTabBar::paintEvent(event);
    QPainter painter(this);
    QColor veil = palette().color(QPalette::Window);
    veil.setAlpha(140);
    for (int index = 0; index < count(); ++index) {
        if (is_asleep(index))
            painter.fillRect(tabRect(index), veil);
    }
}
