/*
 * Lays out one question with its buttons and reports clicks as signals; it keeps no record of who
 * asked, so the receiver has to know that. The widgets are made by the member initialisers and
 * exist before either constructor calls `build`.
 */
#include "page_requests/permission_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

PermissionBar::PermissionBar(QTabWidget *tabs)
    : OverPageBar(tabs)
{
    build();
}

// The QPointer makes the callback return null once the page's widget is gone.
PermissionBar::PermissionBar(QWidget *area, QWidget *page)
    : OverPageBar(area, [page = QPointer<QWidget>(page)] { return page.data(); })
{
    build();
}

void PermissionBar::build()
{
    setObjectName(QStringLiteral("PermissionBar"));
    auto *close_button = new QToolButton(this);
    close_button->setText(QStringLiteral("\u2715"));
    close_button->setToolTip(tr("Close"));
    close_button->setAutoRaise(true);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 4, 4);
    // The stretch of 1 gives the question all spare width.
    layout->addWidget(question_label, 1);
    layout->addWidget(remember_box);
    layout->addWidget(allow_button);
    layout->addWidget(block_button);
    layout->addWidget(close_button);

    connect(allow_button, &QPushButton::clicked, this, [this] { emit answered(true, remember_box->isChecked()); });
    connect(block_button, &QPushButton::clicked, this, [this] { emit answered(false, remember_box->isChecked()); });
    connect(close_button, &QToolButton::clicked, this, &PermissionBar::dismissed);
}

void PermissionBar::ask(const QString &text, bool rememberable)
{
    question_label->setText(text);
    // Unticked as well as hidden when not rememberable, because the buttons send the tick's state
    // either way.
    remember_box->setChecked(rememberable);
    remember_box->setVisible(rememberable);
    show();
}
