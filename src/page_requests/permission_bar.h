#pragma once

#include <QFrame>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

// The bar that asks whether a site may do what it asked for. It lies over
// the top of the current page, below the tab strip, so that nothing moves
// when it comes and goes.
class PermissionBar : public QFrame
{
    Q_OBJECT

public:
    explicit PermissionBar(QTabWidget *tabs);

    void ask(const QString &question);
    QLabel *question() const { return question_label; }
    QPushButton *allow() const { return allow_button; }
    QPushButton *block() const { return block_button; }
    QCheckBox *remember() const { return remember_box; }

signals:
    void answered(bool allowed, bool remember);
    // Closed without an answer: the request is refused, and not remembered.
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QTabWidget *const tabs;
    QLabel *question_label;
    QPushButton *allow_button;
    QPushButton *block_button;
    QCheckBox *remember_box;
};
