#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTextEdit;

// "AI Assistant": the page's summary, a question field and the answer.
class AIAssistantDialog : public QDialog
{
    Q_OBJECT

public:
    AIAssistantDialog(const QString &summary, QWidget *parent);

    QTextEdit *const summary_box;
    QLineEdit *const question_field;
    QTextEdit *const answer_box;
    QPushButton *const ask_button;
    QPushButton *const close_button;

signals:
    void askRequested(const QString &question);
};
