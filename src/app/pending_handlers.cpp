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
void TarnelBrowser::toggle_vpn() { not_available(*this, QStringLiteral("The VPN")); }
void TarnelBrowser::new_window() { not_available(*this, QStringLiteral("New Window")); }
void TarnelBrowser::open_file() { not_available(*this, QStringLiteral("Open File")); }
void TarnelBrowser::save_page() { not_available(*this, QStringLiteral("Save Page")); }
void TarnelBrowser::print_page() { not_available(*this, QStringLiteral("Print")); }
void TarnelBrowser::cut() { not_available(*this, QStringLiteral("Cut")); }
void TarnelBrowser::copy() { not_available(*this, QStringLiteral("Copy")); }
void TarnelBrowser::paste() { not_available(*this, QStringLiteral("Paste")); }
void TarnelBrowser::find_text() { not_available(*this, QStringLiteral("Find")); }
void TarnelBrowser::zoom_in() { not_available(*this, QStringLiteral("Zoom")); }
void TarnelBrowser::zoom_out() { not_available(*this, QStringLiteral("Zoom")); }
void TarnelBrowser::reset_zoom() { not_available(*this, QStringLiteral("Zoom")); }
void TarnelBrowser::toggle_fullscreen() { not_available(*this, QStringLiteral("Full screen")); }
void TarnelBrowser::add_bookmark() { not_available(*this, QStringLiteral("Bookmarks")); }
void TarnelBrowser::show_bookmarks() { not_available(*this, QStringLiteral("Bookmarks")); }
void TarnelBrowser::show_downloads() { not_available(*this, QStringLiteral("Downloads")); }
void TarnelBrowser::show_extensions() { not_available(*this, QStringLiteral("Extensions")); }
void TarnelBrowser::show_developer_tools() { not_available(*this, QStringLiteral("Developer tools")); }
void TarnelBrowser::show_about() { not_available(*this, QStringLiteral("About")); }
