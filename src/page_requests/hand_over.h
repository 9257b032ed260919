#pragma once

#include <QString>

class QUrl;
class QWebEnginePage;
class QWidget;

// Whether `address` is for another program: its scheme is one the web engine
// cannot load itself (mailto:, tel:, a meeting app's own scheme...).
bool is_for_another_program(const QUrl &address);

// The question asked before a page hands an address to another program
// without the user's click.
QString hand_over_question(const QUrl &address);

// Gives the address to the desktop's program for its scheme: at once when
// the user has just clicked or typed in the page, otherwise after asking, one
// question at a time; once refused, the page is not asked again until the
// user acts on it. The page stays as it was.
void hand_over(QWebEnginePage *page, const QUrl &address, QWidget *window);
