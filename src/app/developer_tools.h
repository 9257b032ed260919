#pragma once

class QWebEngineView;
class QWidget;

// Shows the engine's developer tools for the view's page in a window of their
// own (the engine shows nothing without one), inspecting the element under
// the last context menu when there was one. The window lives as long as the
// inspected view and the main window, whichever goes first.
void show_developer_tools_for(QWebEngineView *view, QWidget *main_window);
