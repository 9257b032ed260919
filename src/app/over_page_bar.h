#pragma once

#include <QFrame>

class QTabWidget;

// A bar that lies over the top of the current page, below the tab strip and
// the whole width of the page, so that nothing moves when it comes and goes.
class OverPageBar : public QFrame
{
    Q_OBJECT

public:
    explicit OverPageBar(QTabWidget *tabs);

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QTabWidget *const tabs;
};
