#include "protection/private_marker.h"

#include <QLabel>
#include <QMainWindow>
#include <QToolBar>

void mark_as_private(QMainWindow *window)
{
    auto *toolbar = window->findChild<QToolBar *>(QStringLiteral("NavigationToolbar"));
    if (!toolbar)
        return;
    // The toolbar's own sheet only adds to the theme's; white on this purple
    // reads well in every theme.
    toolbar->setStyleSheet(QStringLiteral("QToolBar { border-bottom: 3px solid #7b3fb5; }"));
    auto *badge = new QLabel(QObject::tr("Private"), toolbar);
    badge->setObjectName(QStringLiteral("PrivateBadge"));
    badge->setToolTip(QObject::tr("This window keeps no history, cookies or cache on disk."));
    badge->setStyleSheet(QStringLiteral(
        "QLabel#PrivateBadge { background-color: #7b3fb5; color: #ffffff; font-weight: bold;"
        " border-radius: 4px; padding: 2px 8px; margin-left: 6px; }"));
    toolbar->addWidget(badge);
}
