#pragma once

class QMenu;
class TarnelBrowser;

// The context menu of the tab at `index`: New Tab, Reload, Duplicate,
// Mute/Unmute Tab, Close Tab, Close Other Tabs, Close Tabs to the Right,
// Reopen Closed Tab. It deletes itself once closed.
QMenu *tab_menu(TarnelBrowser *window, int index);
