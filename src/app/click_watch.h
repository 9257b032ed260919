#pragma once

#include <functional>

class QWidget;

// Makes a plain widget (a label showing a state) act on a left click, with
// the pointing hand that says it can be clicked.
void on_click(QWidget *widget, std::function<void()> action);
