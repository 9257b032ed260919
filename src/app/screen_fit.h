#pragma once

#include <QMargins>
#include <QRect>

#include <vector>

class QWidget;

// Where windows go on small screens: a geometry is kept where it fits, and
// otherwise moved, then shrunk, into the screen's available area.

// `wanted` moved inside `available`, and shrunk only where it is larger.
QRect fit_into(const QRect &wanted, const QRect &available);

// The place of a window whose inside is `client` and whose window manager's
// frame (the title bar above all) adds `frame`, so that the frame too stays
// inside `available`: the inside's geometry.
QRect fit_with_frame(const QRect &client, const QMargins &frame, const QRect &available);

// The place of a window opened from the one at `origin`: offset down and to
// the right, so it does not hide its origin exactly, nor any window already
// at a place in `taken`, and inside `available`.
QRect cascaded_from(const QRect &origin, const QRect &available, const std::vector<QRect> &taken = {});

// The available area of the screen that shows `widget` (or would show it).
QRect available_area(const QWidget *widget);

// Fits a top-level window, with its frame, into its screen where it runs off
// it. The frame is known only once the window manager has put it around a
// shown window: until then a title bar's height is assumed, and the window is
// fitted again once the real frame is known.
void fit_on_screen(QWidget *window);

// Gives a dialog `size` and puts it over its parent window, inside the screen
// with its frame.
void place_over_parent(QWidget *dialog, const QSize &size);
