#pragma once

#include <QList>
#include <QUrl>

class QWebEngineView;

// Where Back and Forward go in a tab's back/forward list. Some entries are
// not pages the user saw: a secure attempt the browser made on its own that
// failed, followed at once by the plain address it fell back to; and the
// failed address under the browser's error page. Stepping onto either would
// only fail again, or fall back once more and cut off the pages ahead.

// Whether `entries[index]` is such a failed secure attempt.
bool is_fallen_back_attempt(const QList<QUrl> &entries, int index);

// The entry one step from `current` in `direction` (-1 back, 1 forward),
// passing over failed secure attempts; -1 when there is none.
int history_step(const QList<QUrl> &entries, int current, int direction);

// Moves the view one step back or forward, also past the failed address of
// an error page it shows; stays where there is nowhere to go.
void step_through_history(QWebEngineView *view, int direction);
