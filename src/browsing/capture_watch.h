#pragma once

#include <QString>

class QWebEnginePage;

// Counts the camera, microphone and screen tracks a page's main frame holds,
// and can stop them all. Made before the page's own scripts run, from the
// engine's original functions, and fixed so the page can neither replace
// nor read around them: the browser reads the count and stops the tracks
// through names the page cannot redefine. Put into a page once, by whoever
// needs it first.
void watch_captures(QWebEnginePage *page);

// JavaScript giving the number of live tracks, or undefined before the watch.
QString live_captures_expression();
// JavaScript that stops every counted track and gives how many were live
// before and are after, [before, after]; [] before the watch.
QString stop_captures_expression();
