#pragma once

#include <QObject>
#include <QUrl>

#include <functional>

class QAction;
class QMenu;

// Under a window's History menu: "Tabs from {machine name}" for every other
// machine that syncs its open tabs, each tab an entry that opens it here.
class RemoteTabsMenu : public QObject
{
    Q_OBJECT

public:
    using Open = std::function<void(const QUrl &)>;
    RemoteTabsMenu(QMenu *history_menu, Open open);

private:
    void rebuild();

    QMenu *const history_menu;
    const Open open;
    QAction *separator = nullptr;
    std::vector<QAction *> machines;
};
