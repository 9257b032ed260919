#pragma once

#include "app/over_page_bar.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

class QTabWidget;

// The bar over the page that asks whether a site may do what it asked for.
class PermissionBar : public OverPageBar
{
    Q_OBJECT

public:
    explicit PermissionBar(QTabWidget *tabs);
    // Over `page` in `area`: a pop-up window's own bar.
    PermissionBar(QWidget *area, QWidget *page);

    // `rememberable`: whether the decision may be kept for the site.
    void ask(const QString &question, bool rememberable);
    QLabel *question() const { return question_label; }
    QPushButton *allow() const { return allow_button; }
    QPushButton *block() const { return block_button; }
    QCheckBox *remember() const { return remember_box; }

signals:
    void answered(bool allowed, bool remember);
    // Closed without an answer: the request is refused, and not remembered.
    void dismissed();

private:
    void build();

    QLabel *const question_label = new QLabel(this);
    QPushButton *const allow_button = new QPushButton(tr("Allow"), this);
    QPushButton *const block_button = new QPushButton(tr("Block"), this);
    QCheckBox *const remember_box = new QCheckBox(tr("Remember this decision"), this);
};
