/*
 * Builds the assistant's window and turns both the Ask button and Enter in the question field into
 * one askRequested signal. The dialog does not answer by itself: whoever handles the signal fills
 * answer_box.
 */
#include "tools/ai_assistant_dialog.h"

#include "app/screen_fit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

AIAssistantDialog::AIAssistantDialog(const QString &summary, QWidget *parent)
    : QDialog(parent)
    , summary_box(new QTextEdit)
    , question_field(new QLineEdit)
    , answer_box(new QTextEdit)
    , ask_button(new QPushButton(QStringLiteral("Ask")))
    , close_button(new QPushButton(QStringLiteral("Close")))
{
    setWindowTitle(QStringLiteral("AI Assistant"));
    place_over_parent(this, QSize(600, 500));
    summary_box->setReadOnly(true);
    summary_box->setPlainText(summary);
    question_field->setPlaceholderText(QStringLiteral("Enter your question..."));
    answer_box->setReadOnly(true);

    // The layout gives the widgets this dialog as their parent, so they are deleted with it.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Page Summary:")));
    layout->addWidget(summary_box);
    layout->addWidget(new QLabel(QStringLiteral("Ask a question about this page:")));
    layout->addWidget(question_field);
    layout->addWidget(answer_box);
    layout->addWidget(ask_button);
    layout->addWidget(close_button);

    // Buttons in a dialog are auto-default, and Enter in the question field would press one of
    // them besides the connection below.
    ask_button->setAutoDefault(false);
    close_button->setAutoDefault(false);
    connect(ask_button, &QPushButton::clicked, this, [this] { emit askRequested(question_field->text()); });
    connect(question_field, &QLineEdit::returnPressed, ask_button, &QPushButton::click);
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
}
