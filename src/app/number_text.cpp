/*
 * Formats a double with Qt's shortest round-trip digits, then marks whole numbers as fractions.
 */
#include "app/number_text.h"

#include <QLocale>

#include <cmath>

QString shortest_number_text(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // "inf" and "nan" have neither a point nor an "e", so without the finite check they would
    // become "inf.0" and "nan.0".
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}
