/*
 * Recognises the engine's question by its full translated text, and puts the same choice to the
 * user in a modal box.
 */
#include "browsing/leave_question.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

// The comparison is exact: a source text that differs by one character from the engine's finds no
// translation match and gives false.
bool is_leave_question(const QString &engine_message)
{
    // The engine's own words, in the language it speaks.
    return engine_message
           == QCoreApplication::translate("QWebEnginePage", "Are you sure you want to leave this page? Changes that "
                                                            "you made may not be saved.");
}

bool ask_to_leave(QWidget *parent)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Leave this page?"), QStringLiteral("Leave this page?"),
                    QMessageBox::NoButton, parent);
    box.setInformativeText(QStringLiteral("Changes you made on this page may not be saved."));
    QPushButton *leave = box.addButton(QStringLiteral("Leave"), QMessageBox::AcceptRole);
    box.setDefaultButton(box.addButton(QStringLiteral("Stay"), QMessageBox::RejectRole));
    box.exec();
    // Dismissing the box without pressing Leave counts as staying.
    return box.clickedButton() == leave;
}
