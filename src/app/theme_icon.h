#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The desktop icon theme's icon of that name, or the browser's own drawing of
// it where the theme has none (a bare X session, many window managers), so
// that buttons and indicators never show up blank.
QIcon theme_icon(const QString &name);

// The theme icon of that name at the 16 by 16 pixels of the toolbar's
// indicators.
QPixmap indicator_pixmap(const QString &name);

// The browser's own icon, as its desktop entry names it.
QIcon browser_icon();
