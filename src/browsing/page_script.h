#pragma once

#include <QString>

class QWebEnginePage;

// Puts `source` into every document of the page's main frame before the
// page's own scripts run, in the page's own world, where it can wrap what the
// page calls.
void add_main_world_script(QWebEnginePage *page, const QString &name, const QString &source);
