#include "browsing/tab_strip.h"

#include "app/theme_icon.h"
#include "browsing/sleepy_tab_bar.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QToolButton>

#include <utility>

namespace {

QToolButton *tab_button(QWidget *parent, const QString &icon, const QString &tool_tip)
{
    auto *button = new QToolButton(parent);
    button->setIcon(theme_icon(icon));
    button->setIconSize(QSize(12, 12));
    button->setAutoRaise(true);
    // The tab's own colour shows through, whatever the theme.
    button->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
    button->setToolTip(tool_tip);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Far enough from the strip that the user did not just drag a tab along it.
bool is_well_away(const QRect &strip, const QPoint &point)
{
    const int margin = strip.height();
    return !strip.adjusted(-margin, -margin, margin, margin).contains(point);
}

}  // namespace

TabStrip::TabStrip(QWidget *parent)
    : QTabWidget(parent)
{
    setTabBar(new SleepyTabBar(this));
    setTabsClosable(true);
    setMovable(true);
    tabBar()->installEventFilter(this);
}

void TabStrip::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    QToolButton *close_button = tab_button(tabBar(), QStringLiteral("window-close"), tr("Close Tab"));
    connect(close_button, &QToolButton::clicked, this, [this, close_button] {
        const int tab = index_of_button(close_button, QTabBar::RightSide);
        if (tab >= 0)
            emit tabCloseRequested(tab);
    });
    // The bar made a button of its own style for the tab; only one is kept.
    QWidget *style_button = tabBar()->tabButton(index, QTabBar::RightSide);
    tabBar()->setTabButton(index, QTabBar::RightSide, close_button);
    if (style_button)
        style_button->deleteLater();
}

void TabStrip::show_audio(int index, bool audible, bool muted)
{
    if (index < 0 || index >= count())
        return;
    QWidget *speaker = tabBar()->tabButton(index, QTabBar::LeftSide);
    if (!audible && !muted) {
        tabBar()->setTabButton(index, QTabBar::LeftSide, nullptr);
        if (speaker)
            speaker->deleteLater();
        return;
    }
    auto *button = qobject_cast<QToolButton *>(speaker);
    if (!button) {
        button = tab_button(tabBar(), QString(), QString());
        connect(button, &QToolButton::clicked, this, [this, button] {
            const int tab = index_of_button(button, QTabBar::LeftSide);
            if (tab >= 0)
                emit muteToggleRequested(tab);
        });
        tabBar()->setTabButton(index, QTabBar::LeftSide, button);
    }
    button->setIcon(theme_icon(muted ? QStringLiteral("audio-volume-muted") : QStringLiteral("audio-volume-high")));
    button->setToolTip(muted ? tr("Unmute Tab") : tr("Mute Tab"));
}

void TabStrip::show_asleep(int index, bool asleep)
{
    static_cast<SleepyTabBar *>(tabBar())->set_asleep(index, asleep);
}

bool TabStrip::is_shown_asleep(int index) const
{
    return static_cast<SleepyTabBar *>(tabBar())->is_asleep(index);
}

void TabStrip::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The free part of the bar's row, right of the last tab.
    const QRect bar_row(0, tabBar()->geometry().top(), width(), tabBar()->height());
    if (event->button() == Qt::LeftButton && bar_row.contains(event->pos())) {
        emit newTabRequested();
        return;
    }
    QTabWidget::mouseDoubleClickEvent(event);
}

bool TabStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != tabBar())
        return QTabWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        pressed_on_tab = mouse->button() == Qt::LeftButton && tabBar()->tabAt(mouse->pos()) >= 0;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const int index = tabBar()->tabAt(mouse->pos());
        if (mouse->button() == Qt::MiddleButton && index >= 0) {
            emit tabCloseRequested(index);
            return true;
        }
        // The pressed tab is the current one, wherever the drag has moved it.
        const bool dragged = mouse->button() == Qt::LeftButton && std::exchange(pressed_on_tab, false);
        if (dragged && is_well_away(tabBar()->rect(), mouse->pos())) {
            emit tabDraggedOut(currentIndex(), mouse->globalPos());
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && tabBar()->tabAt(mouse->pos()) < 0) {
            emit newTabRequested();
            return true;
        }
    } else if (event->type() == QEvent::ContextMenu) {
        auto *menu_event = static_cast<QContextMenuEvent *>(event);
        const int index = tabBar()->tabAt(menu_event->pos());
        if (index >= 0) {
            emit tabMenuRequested(index, menu_event->globalPos());
            return true;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

int TabStrip::index_of_button(const QObject *button, QTabBar::ButtonPosition side) const
{
    for (int i = 0; i < count(); ++i) {
        if (tabBar()->tabButton(i, side) == button)
            return i;
    }
    return -1;
}
