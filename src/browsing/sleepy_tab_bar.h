#pragma once

#include <QTabBar>

// The tab bar of the strip: a sleeping tab is shown dimmed. The themes'
// style sheets give every tab its text colour, so the dimming is painted
// over the tab rather than set as its colour.
class SleepyTabBar : public QTabBar
{
    Q_OBJECT

public:
    using QTabBar::QTabBar;

    void set_asleep(int index, bool asleep);
    bool is_asleep(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
