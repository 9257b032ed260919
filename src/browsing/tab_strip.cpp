#include "browsing/tab_strip.h"

#include "app/theme_icon.h"

#include <QTabBar>
#include <QToolButton>

TabStrip::TabStrip(QWidget *parent)
    : QTabWidget(parent)
{
    setTabsClosable(true);
}

void TabStrip::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    auto *close_button = new QToolButton(tabBar());
    close_button->setIcon(theme_icon(QStringLiteral("window-close")));
    close_button->setIconSize(QSize(12, 12));
    close_button->setAutoRaise(true);
    // The tab's own colour shows through, whatever the theme.
    close_button->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
    close_button->setToolTip(tr("Close Tab"));
    close_button->setFocusPolicy(Qt::NoFocus);
    connect(close_button, &QToolButton::clicked, this, [this, close_button] {
        const int tab = index_of_close_button(close_button);
        if (tab >= 0)
            emit tabCloseRequested(tab);
    });
    // The bar made a button of its own style for the tab; only one is kept.
    QWidget *style_button = tabBar()->tabButton(index, QTabBar::RightSide);
    tabBar()->setTabButton(index, QTabBar::RightSide, close_button);
    if (style_button)
        style_button->deleteLater();
}

int TabStrip::index_of_close_button(const QObject *button) const
{
    for (int i = 0; i < count(); ++i) {
        if (tabBar()->tabButton(i, QTabBar::RightSide) == button)
            return i;
    }
    return -1;
}
