/*
 * Turns mouse events on the tab bar into the strip's signals and looks after the buttons at the
 * two ends of each tab. A new tab gets its close button in tabInserted; show_audio and
 * show_capture both go through sign(), which finds, makes or removes a button in one shared widget
 * at the tab's left end. Tabs change places, so no button remembers an index: a click looks it up
 * at that moment with index_of_button. The strip itself closes, mutes and moves nothing; it emits
 * an index and leaves the act to whoever is connected.
 */
#include "browsing/tab_strip.h"

#include "app/theme_icon.h"
#include "browsing/sleepy_tab_bar.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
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
    // A click on the button leaves the keyboard focus where it was, for example in the page.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Far enough from the strip that the user did not just drag a tab along it.
bool is_well_away(const QRect &strip, const QPoint &point)
{
    // The margin is one strip height on each side. For a strip 800 wide and 30 high the near area
    // runs from -30 to 59 down the screen, so a release at y = 59 is still near and one at y = 60
    // is well away.
    const int margin = strip.height();
    return !strip.adjusted(-margin, -margin, margin, margin).contains(point);
}

}  // namespace

TabStrip::TabStrip(QWidget *parent)
    : QTabWidget(parent)
{
    // The bar has to be in place before the first tab is added, as QTabWidget requires.
    // show_asleep and is_shown_asleep cast tabBar() to SleepyTabBar without a check and rely on
    // this line.
    setTabBar(new SleepyTabBar(this));
    setTabsClosable(true);
    setMovable(true);
    // The bar is a widget of its own and gets its mouse events itself, so the strip sees them only
    // through a filter.
    tabBar()->installEventFilter(this);
}

void TabStrip::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    QToolButton *close_button = tab_button(tabBar(), QStringLiteral("window-close"), tr("Close Tab"));
    connect(close_button, &QToolButton::clicked, this, [this, close_button] {
        // The index given to tabInserted is out of date once a tab before this one is closed or
        // moved, so it is not captured. A button no longer on a tab gives -1, and nothing is
        // emitted.
        const int tab = index_of_button(close_button, QTabBar::RightSide);
        if (tab >= 0)
            emit tabCloseRequested(tab);
    });
    // The bar made a button of its own style for the tab; only one is kept.
    QWidget *style_button = tabBar()->tabButton(index, QTabBar::RightSide);
    // setTabButton only hides the button it replaces, which is why the old one was fetched first
    // and is deleted afterwards.
    tabBar()->setTabButton(index, QTabBar::RightSide, close_button);
    if (style_button)
        style_button->deleteLater();
}

void TabStrip::show_audio(int index, bool audible, bool muted)
{
    // A muted tab keeps its speaker even when silent, or there would be nothing to click to unmute
    // it. Null means that no button is wanted or the index is out of range.
    QToolButton *speaker = sign(index, QStringLiteral("TabSpeaker"), audible || muted, &TabStrip::muteToggleRequested);
    if (!speaker)
        return;
    speaker->setIcon(theme_icon(muted ? QStringLiteral("audio-volume-muted") : QStringLiteral("audio-volume-high")));
    speaker->setToolTip(muted ? tr("Unmute Tab") : tr("Mute Tab"));
}

void TabStrip::show_capture(int index, const QString &text)
{
    QToolButton *capture = sign(index, QStringLiteral("TabCaptureSign"), !text.isEmpty(),
                                &TabStrip::captureStopRequested);
    if (!capture)
        return;
    capture->setIcon(theme_icon(QStringLiteral("media-record")));
    capture->setToolTip(text);
}

// The signs at a tab's start share one widget there, the capture first; it
// goes when it holds none.
QToolButton *TabStrip::sign(int index, const QString &name, bool wanted, void (TabStrip::*clicked)(int))
{
    // Callers may pass the -1 that indexOf gives for a view that is not in the strip.
    if (index < 0 || index >= count())
        return nullptr;
    QWidget *signs = tabBar()->tabButton(index, QTabBar::LeftSide);
    auto *button = signs ? signs->findChild<QToolButton *>(name) : nullptr;
    if (!wanted) {
        if (button) {
            // Taken out of the widget at once, so that the search below no longer finds it. The
            // deletion itself waits for the event loop, since this may run inside the button's own
            // click.
            button->setParent(nullptr);
            button->deleteLater();
        }
        if (signs && !signs->findChild<QToolButton *>()) {
            tabBar()->setTabButton(index, QTabBar::LeftSide, nullptr);
            signs->deleteLater();
        } else if (button) {
            // Another sign is left, so the widget is fitted again to its smaller content.
            place_signs(index, signs);
        }
        return nullptr;
    }
    if (button)
        return button;
    if (!signs) {
        signs = new QWidget(tabBar());
        signs->setObjectName(QStringLiteral("TabSigns"));
        auto *layout = new QHBoxLayout(signs);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
    }
    button = tab_button(signs, QString(), QString());
    button->setObjectName(name);
    // The bar knows only the shared widget, not the buttons in it, so the lookup goes by `signs`.
    // The signal to emit comes in as a member pointer, which lets one function serve both signs.
    connect(button, &QToolButton::clicked, this, [this, signs, clicked] {
        const int tab = index_of_button(signs, QTabBar::LeftSide);
        if (tab >= 0)
            emit(this->*clicked)(tab);
    });
    auto *layout = static_cast<QHBoxLayout *>(signs->layout());
    // With a speaker already there, a new capture sign goes in at 0 and pushes it right; a speaker
    // goes in at count(), after whatever is there.
    layout->insertWidget(clicked == &TabStrip::captureStopRequested ? 0 : layout->count(), button);
    place_signs(index, signs);
    return button;
}

// The bar lays a tab out again only when its button is set anew.
void TabStrip::place_signs(int index, QWidget *signs)
{
    // Fitted first, because the bar takes the widget's size when it lays out the tab.
    signs->adjustSize();
    tabBar()->setTabButton(index, QTabBar::LeftSide, nullptr);
    tabBar()->setTabButton(index, QTabBar::LeftSide, signs);
}

void TabStrip::show_asleep(int index, bool asleep)
{
    static_cast<SleepyTabBar *>(tabBar())->set_asleep(index, asleep);
}

bool TabStrip::is_shown_asleep(int index) const
{
    return static_cast<SleepyTabBar *>(tabBar())->is_asleep(index);
}

// Covers the space beside the bar, which belongs to the strip and not to the bar. Double clicks on
// the bar itself are handled in eventFilter.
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
        // Noted at the press so that a release counts as a drag only if it began with the left
        // button on a tab.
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
        // The exchange above has already cleared the flag, so one press can give at most one drag.
        // The bar keeps getting mouse events while the button is held, so the position may lie far
        // outside its rectangle.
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
