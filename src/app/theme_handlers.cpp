// The main window's theme operations.
#include "app/tarnel_browser.h"

#include "app/themes.h"
#include "settings/settings_stores.h"

void TarnelBrowser::apply_theme()
{
    const QString name = stores::open(stores::themes)->value(keys::current_theme, QStringLiteral("dark")).toString();
    // Any other name keeps the sheet the window has.
    if (const std::optional<QString> sheet = style_sheet_for(name))
        setStyleSheet(*sheet);
}

void TarnelBrowser::apply_dark_theme()
{
    setStyleSheet(dark_style_sheet());
}

void TarnelBrowser::apply_light_theme()
{
    setStyleSheet(light_style_sheet());
}

void TarnelBrowser::apply_blue_theme()
{
    setStyleSheet(blue_style_sheet());
}
