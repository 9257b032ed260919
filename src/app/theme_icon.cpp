#include "app/theme_icon.h"

#include <QFile>

// Outside any namespace, as the resource's initialiser requires. The icons
// are registered when the program starts, since style sheets name them too.
static void load_own_icons()
{
    Q_INIT_RESOURCE(icons);
}

namespace {

const struct OwnIcons
{
    OwnIcons() { load_own_icons(); }
} own_icons;

}  // namespace

QIcon browser_icon()
{
    return QIcon(QStringLiteral(":/icons/tarnel-browser.svg"));
}

QPixmap indicator_pixmap(const QString &name)
{
    return theme_icon(name).pixmap(16, 16);
}

QIcon theme_icon(const QString &name)
{
    const QString own = QStringLiteral(":/icons/tarnel/scalable/%1.svg").arg(name);
    return QIcon::fromTheme(name, QFile::exists(own) ? QIcon(own) : QIcon());
}
