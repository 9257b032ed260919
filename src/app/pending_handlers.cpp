// Menu and toolbar entries whose features are not built yet. Each keeps its
// place and shortcut, and tells the user rather than doing nothing silently.
#include "app/tarnel_browser.h"

#include <QStatusBar>

namespace {

void not_available(TarnelBrowser &window, const QString &feature)
{
    window.status_bar->showMessage(
        QStringLiteral("%1 is not available in this version.").arg(feature), 3000);
}

}  // namespace

void TarnelBrowser::toggle_reading_mode() { not_available(*this, QStringLiteral("Reading mode")); }
void TarnelBrowser::open_ai_assistant() { not_available(*this, QStringLiteral("The page assistant")); }
