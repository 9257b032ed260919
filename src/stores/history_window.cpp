/*
 * Lays out the history dialog and turns its controls into signals. It reads and changes no history
 * itself: a search or a clear goes out as a request, and whoever is connected fills the public
 * list. Only closing is handled here.
 */
#include "stores/history_window.h"

#include "app/screen_fit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

HistoryWindow::HistoryWindow(QWidget *parent)
    : QDialog(parent)
    , search_field(new QLineEdit(this))
    , search_button(new QPushButton(QStringLiteral("Search"), this))
    , list(new QListWidget(this))
    , clear_button(new QPushButton(QStringLiteral("Clear History"), this))
    , close_button(new QPushButton(QStringLiteral("Close"), this))
{
    setWindowTitle(QStringLiteral("History"));
    place_over_parent(this, QSize(800, 600));

    auto *layout = new QVBoxLayout(this);
    auto *search_row = new QHBoxLayout;
    search_field->setPlaceholderText(QStringLiteral("Search history..."));
    search_row->addWidget(search_field);
    search_row->addWidget(search_button);
    layout->addLayout(search_row);
    layout->addWidget(list);
    auto *button_row = new QHBoxLayout;
    button_row->addWidget(clear_button);
    button_row->addWidget(close_button);
    layout->addLayout(button_row);

    // Return in the search field searches; it must not close the window
    // through a default button.
    search_button->setAutoDefault(false);
    clear_button->setAutoDefault(false);
    close_button->setAutoDefault(false);

    // Button and Return share this, so both send the field's text as it stands, untrimmed and
    // possibly empty.
    const auto request_search = [this] { emit searchRequested(search_field->text()); };
    connect(search_button, &QPushButton::clicked, this, request_search);
    connect(search_field, &QLineEdit::returnPressed, this, request_search);
    connect(clear_button, &QPushButton::clicked, this, &HistoryWindow::clearRequested);
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
}
