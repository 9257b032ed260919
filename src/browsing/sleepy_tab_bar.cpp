#include "browsing/sleepy_tab_bar.h"

#include <QPainter>
#include <QVariant>

#include <algorithm>

namespace {

// Room for the icon, a dozen characters and the close button.
constexpr int readable_tab_width = 140;

}  // namespace

SleepyTabBar::SleepyTabBar(QWidget *parent)
    : QTabBar(parent)
{
    setElideMode(Qt::ElideRight);
    setUsesScrollButtons(true);
}

QSize SleepyTabBar::minimumTabSizeHint(int index) const
{
    const QSize least = QTabBar::minimumTabSizeHint(index);
    // Never wider than the tab would be anyway: a short title stays short.
    return {std::max(least.width(), std::min(readable_tab_width, tabSizeHint(index).width())), least.height()};
}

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
