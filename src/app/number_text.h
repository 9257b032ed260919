#pragma once

#include <QString>

// The shortest text that reads back as the same number, with ".0" kept on
// whole numbers so that they still read as fractions: "5.0", "12.5",
// "33.333333333333336", "1e+20".
QString shortest_number_text(double value);
