#include "page_requests/permission_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

PermissionBar::PermissionBar(QTabWidget *tabs)
    : OverPageBar(tabs),
      question_label(new QLabel(this)),
      allow_button(new QPushButton(tr("Allow"), this)),
      block_button(new QPushButton(tr("Block"), this)),
      remember_box(new QCheckBox(tr("Remember this decision"), this))
{
    setObjectName(QStringLiteral("PermissionBar"));
    auto *close_button = new QToolButton(this);
    close_button->setText(QStringLiteral("\u2715"));
    close_button->setToolTip(tr("Close"));
    close_button->setAutoRaise(true);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 4, 4);
    layout->addWidget(question_label, 1);
    layout->addWidget(remember_box);
    layout->addWidget(allow_button);
    layout->addWidget(block_button);
    layout->addWidget(close_button);

    connect(allow_button, &QPushButton::clicked, this, [this] { emit answered(true, remember_box->isChecked()); });
    connect(block_button, &QPushButton::clicked, this, [this] { emit answered(false, remember_box->isChecked()); });
    connect(close_button, &QToolButton::clicked, this, &PermissionBar::dismissed);
}

void PermissionBar::ask(const QString &text)
{
    question_label->setText(text);
    remember_box->setChecked(true);
    show();
}
