#pragma once

#include <QRect>

#include <vector>

class QWidget;

// Where windows go on small screens: a geometry is kept where it fits, and
// otherwise moved, then shrunk, into the screen's available area.

// `wanted` moved inside `available`, and shrunk only where it is larger.
QRect fit_into(const QRect &wanted, const QRect &available);

// A window of `size` centred over `parent`, then fitted into `available`.
QRect centred_over(const QSize &size, const QRect &parent, const QRect &available);

// The place of a window opened from the one at `origin`: offset down and to
// the right, so it does not hide its origin exactly, nor any window already
// at a place in `taken`, and inside `available`.
QRect cascaded_from(const QRect &origin, const QRect &available, const std::vector<QRect> &taken = {});

// The available area of the screen that shows `widget` (or would show it).
QRect available_area(const QWidget *widget);

// Fits a top-level window into its screen where its geometry runs off it.
void fit_on_screen(QWidget *window);

// Gives a dialog `size` and puts it over its parent window, inside the screen.
void place_over_parent(QWidget *dialog, const QSize &size);
