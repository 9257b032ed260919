#pragma once

#include <QString>

#include <optional>

// The window's colour themes: one style sheet each, with the same nine rules
// followed by the rules that keep lists and check boxes readable.
QString dark_style_sheet();
QString light_style_sheet();
QString blue_style_sheet();

// The sheet of a stored theme name, matched case-sensitively; no sheet for a
// name that is not "dark", "light" or "blue".
std::optional<QString> style_sheet_for(const QString &theme_name);
