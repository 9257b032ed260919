#pragma once

#include <QString>

class QMenu;
class TarnelBrowser;

namespace testsupport {

// Right-clicks the tab as a person does and gives the menu that opens.
QMenu *open_tab_menu(TarnelBrowser *window, int index);
// Clicks the menu's entry `entry`; false when it has none.
bool choose(QMenu *menu, const QString &entry);

}  // namespace testsupport
