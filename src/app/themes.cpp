/*
 * Builds the window's style sheets from colour tables. A theme function fills one Palette and
 * hands it to style_sheet, which joins the theme's rules and the control rules into one string;
 * style_sheet_for picks the theme function by its stored name. Nothing is shared or kept between
 * calls, and setting the sheet on the window is the caller's part.
 */
#include "app/themes.h"

namespace {

// Filled by position: all twelve members have the same type, so the compiler accepts swapped
// colours, and a new or moved member means changing the three theme functions together.
struct Palette
{
    const char *window;
    const char *text;
    const char *bar;
    const char *field;
    const char *field_text;
    const char *border;
    const char *muted_text;  // tabs and status bar
    const char *accent;
    const char *menu;
    const char *menu_selected;
    const char *menu_selected_text;  // nullptr: the menu's own text colour
    const char *control_border;      // check boxes, readable on the window
};

// The theme's own nine rules.
QString theme_rules(const Palette &p)
{
    // The text brings its own leading line break, so a null colour leaves no blank line: blue adds
    // "color: #000000;" below the background, dark and light add nothing.
    const QString selected_text =
        p.menu_selected_text ? QStringLiteral("\n    color: %1;").arg(QLatin1String(p.menu_selected_text)) : QString();
    // The QWidget rule has to stay first: type selectors weigh the same and the later one wins, so
    // further down it would override the toolbar, field and menu colours. The first arg call fills
    // %1 to %9 and leaves %10 and %11 for the second.
    return QStringLiteral(R"(QMainWindow, QWidget {
    background-color: %1;
    color: %2;
}
QToolBar {
    background-color: %3;
    border: none;
    padding: 4px;
}
QLineEdit {
    background-color: %4;
    color: %5;
    border: 1px solid %6;
    border-radius: 4px;
    padding: 5px;
}
QTabWidget::pane {
    border: none;
    background-color: %1;
}
QTabBar::tab {
    background-color: %3;
    color: %7;
    padding: 8px;
    border-top-left-radius: 4px;
    border-top-right-radius: 4px;
    margin-right: 2px;
}
QTabBar::tab:selected {
    background-color: %4;
    border-bottom: 2px solid %8;
}
QMenu {
    background-color: %9;
    color: %2;
    border: 1px solid %6;
}
QMenu::item:selected {
    background-color: %10;%11
}
QStatusBar {
    background-color: %3;
    color: %7;
}
)")
        .arg(QLatin1String(p.window), QLatin1String(p.text), QLatin1String(p.bar), QLatin1String(p.field),
             QLatin1String(p.field_text), QLatin1String(p.border), QLatin1String(p.muted_text),
             QLatin1String(p.accent), QLatin1String(p.menu))
        .arg(QLatin1String(p.menu_selected), selected_text);
}

// Beside the theme's rules: what keeps alternate list rows and check boxes
// readable, which the rules above leave to a style made for light colours.
QString readable_controls(const Palette &p)
{
    // A styled indicator loses its native tick, hence the image from the program's resources.
    return QStringLiteral(R"(QAbstractItemView {
    alternate-background-color: %1;
}
QCheckBox::indicator {
    width: 14px;
    height: 14px;
    border: 1px solid %2;
    border-radius: 3px;
    background-color: %3;
}
QCheckBox::indicator:checked {
    background-color: %4;
    image: url(:/icons/tarnel/check.svg);
}
)")
        .arg(QLatin1String(p.bar), QLatin1String(p.control_border), QLatin1String(p.field),
             QLatin1String(p.accent));
}

QString style_sheet(const Palette &p)
{
    return theme_rules(p) + readable_controls(p);
}

}  // namespace

QString dark_style_sheet()
{
    return style_sheet({"#1a1a1a", "#ffffff", "#2d2d2d", "#3d3d3d", "#ffffff", "#555555", "#cccccc", "#4a90e2",
                        "#2d2d2d", "#4a90e2", nullptr, "#aaaaaa"});
}

QString light_style_sheet()
{
    return style_sheet({"#ffffff", "#000000", "#f0f0f0", "#ffffff", "#000000", "#cccccc", "#555555", "#4a90e2",
                        "#ffffff", "#e0e0e0", nullptr, "#767676"});
}

QString blue_style_sheet()
{
    return style_sheet({"#0a1a2a", "#ffffff", "#1a2a3a", "#2a3a4a", "#ffffff", "#3a4a5a", "#aaccff", "#00ccff",
                        "#1a2a3a", "#00ccff", "#000000", "#8fa8c0"});
}

std::optional<QString> style_sheet_for(const QString &theme_name)
{
    if (theme_name == QLatin1String("dark"))
        return dark_style_sheet();
    if (theme_name == QLatin1String("light"))
        return light_style_sheet();
    if (theme_name == QLatin1String("blue"))
        return blue_style_sheet();
    return std::nullopt;
}
