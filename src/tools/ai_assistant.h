#pragma once

#include <QString>

// The page assistant: a summary made of the page's first paragraphs, and an
// answer that repeats the question.
class AIAssistant
{
public:
    // The whole text of the first three paragraph elements, joined by one
    // space and cut after 500 characters with "...";
    // "Summary not available." when the page cannot be read.
    QString summarize_page(const QString &html) const;
    QString answer_question(const QString &question, const QString &context) const;
};
