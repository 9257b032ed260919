#pragma once

#include <QString>

class QUrl;
class QWidget;

// Whether `address` is for another program: its scheme is one the web engine
// cannot load itself (mailto:, tel:, a meeting app's own scheme...).
bool is_for_another_program(const QUrl &address);

// The question asked before a page hands an address to another program
// without the user's click.
QString hand_over_question(const QUrl &address);

// Asks, and on "Open" gives the address to the desktop's program for its
// scheme. The page that asked stays as it was whatever the answer.
void ask_to_hand_over(const QUrl &address, QWidget *window);
