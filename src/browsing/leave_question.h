#pragma once

#include <QString>

class QWidget;

// Whether a confirmation the engine asks for is its question before leaving
// a page that has a "beforeunload" handler.
bool is_leave_question(const QString &engine_message);

// Asks whether to leave the page, with "Leave" and "Stay" (the default);
// true to leave.
bool ask_to_leave(QWidget *parent);
