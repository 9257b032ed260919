#pragma once

#include <QColor>

// The contrast ratio of two colours by the WCAG formula, from 1 (the same
// luminance) to 21 (black on white).
double contrast_ratio(const QColor &a, const QColor &b);

// A placeholder colour for text fields: between the text and the field's
// background, so it does not look like an entered value, yet with a contrast
// of at least 4.5:1 to the background.
QColor placeholder_colour(const QColor &text, const QColor &background);
