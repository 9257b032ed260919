#pragma once

#include <QFrame>

#include <functional>

class QTabWidget;

// A bar that lies over the top of the current page, below the tab strip and
// the whole width of the page, so that nothing moves when it comes and goes.
// Several bars shown at once lie one below the other.
class OverPageBar : public QFrame
{
    Q_OBJECT

public:
    explicit OverPageBar(QTabWidget *tabs);
    // Over the page that `page` gives, in `area` (a pop-up window).
    OverPageBar(QWidget *area, std::function<QWidget *()> page);

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *const area;
    quint64 shown_order = 0;
    const std::function<QWidget *()> page;
};
