/*
 * Lays out two independent groups, one for clearing browsing data and one for two privacy
 * switches, and turns button clicks into signals that carry the state of the check boxes at that
 * moment. It clears and stores nothing itself: the caller passes in the current switch values and
 * connects to the signals. Of the three buttons only Close ends the dialog here; after a save, the
 * receiver has to close it.
 */
#include "protection/privacy_dialog.h"

#include "app/screen_fit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

PrivacyDialog::PrivacyDialog(bool do_not_track, bool https_only, QWidget *parent)
    : QDialog(parent)
    , history_box(new QCheckBox(QStringLiteral("Browsing history")))
    , cookies_box(new QCheckBox(QStringLiteral("Cookies and site data")))
    , cache_box(new QCheckBox(QStringLiteral("Cached images and files")))
    , clear_button(new QPushButton(QStringLiteral("Clear Data")))
    , do_not_track_box(new QCheckBox(QStringLiteral("Send 'Do Not Track' requests")))
    , https_only_box(new QCheckBox(QStringLiteral("Always use HTTPS when available")))
    , save_button(new QPushButton(QStringLiteral("Save")))
    , close_button(new QPushButton(QStringLiteral("Close")))
{
    setWindowTitle(QStringLiteral("Privacy & Security"));
    place_over_parent(this, QSize(600, 500));
    auto *layout = new QVBoxLayout(this);

    auto *clearing = new QGroupBox(QStringLiteral("Clear Browsing Data"));
    auto *clearing_layout = new QVBoxLayout(clearing);
    // The casts give the braced list a single element type, which the loop cannot deduce from
    // mixed check box and button pointers. Adding the widgets hands them to the group box, which
    // deletes them.
    for (QWidget *widget : {static_cast<QWidget *>(history_box), static_cast<QWidget *>(cookies_box),
                            static_cast<QWidget *>(cache_box), static_cast<QWidget *>(clear_button)})
        clearing_layout->addWidget(widget);
    layout->addWidget(clearing);

    auto *features = new QGroupBox(QStringLiteral("Privacy Features"));
    auto *features_layout = new QVBoxLayout(features);
    do_not_track_box->setChecked(do_not_track);
    https_only_box->setChecked(https_only);
    features_layout->addWidget(do_not_track_box);
    features_layout->addWidget(https_only_box);
    layout->addWidget(features);

    // This layout has no widget yet, so the buttons get their parent only when it is added to the
    // main layout.
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(save_button);
    buttons->addWidget(close_button);
    layout->addLayout(buttons);

    connect(clear_button, &QPushButton::clicked, this, [this] {
        emit clearRequested(history_box->isChecked(), cookies_box->isChecked(), cache_box->isChecked());
    });
    connect(save_button, &QPushButton::clicked, this,
            [this] { emit saveRequested(do_not_track_box->isChecked(), https_only_box->isChecked()); });
    // No save request goes out here, so changed switches are dropped.
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
}
