#pragma once

#include <QTabBar>

// The tab bar of the strip. Many tabs shrink no further than a readable
// width; beyond that the bar scrolls. A sleeping tab is shown dimmed: the
// themes' style sheets give every tab its text colour, so the dimming is
// painted over the tab rather than set as its colour.
class SleepyTabBar : public QTabBar
{
    Q_OBJECT

public:
    explicit SleepyTabBar(QWidget *parent = nullptr);

    void set_asleep(int index, bool asleep);
    bool is_asleep(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    QSize minimumTabSizeHint(int index) const override;
};
