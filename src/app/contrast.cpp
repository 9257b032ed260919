/*
 * Measures the contrast of two colours and uses it to choose a placeholder colour. Each colour is
 * reduced to its luminance, and mixes of text and background are tried until one is readable.
 */
#include "app/contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double channel(double value)
{
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

QColor mix(const QColor &a, const QColor &b, double share_of_a)
{
    const auto blend = [share_of_a](int x, int y) { return int(std::lround(x * share_of_a + y * (1 - share_of_a))); };
    return QColor(blend(a.red(), b.red()), blend(a.green(), b.green()), blend(a.blue(), b.blue()));
}

}  // namespace

double contrast_ratio(const QColor &a, const QColor &b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    // The 0.05 keeps the divisor above zero for black: black on white gives 1.05 / 0.05 = 21.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor placeholder_colour(const QColor &text, const QColor &background)
{
    // Starts at 60% text, the faintest mix tried, and moves towards the text colour. Black on
    // white stops at once: the grey 102 has a contrast of about 5.7.
    for (double share = 0.6; share < 1.0; share += 0.05) {
        const QColor candidate = mix(text, background, share);
        if (contrast_ratio(candidate, background) >= 4.5)
            return candidate;
    }
    return text;
}
