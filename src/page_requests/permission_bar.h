#pragma once

#include "app/over_page_bar.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

// The bar over the page that asks whether a site may do what it asked for.
class PermissionBar : public OverPageBar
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

private:
    QLabel *question_label;
    QPushButton *allow_button;
    QPushButton *block_button;
    QCheckBox *remember_box;
};
