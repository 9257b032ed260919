/*
 * Builds the About box's text from fixed HTML, with the engine's version in place of %1.
 */
#include "app/about_text.h"

#include "compat/engine_version.h"

QString about_text()
{
    // The version is escaped so that a character such as < or & shows as text instead of being
    // read as markup.
    return QStringLiteral(
        "<h1>Tarnel Browser</h1>"
        "<p>Version 2.0</p>"
        "<p>A modern, feature-rich web browser that keeps your browsing fast, private and under your control.</p>"
        "<p>Features include:</p>"
        "<ul>"
        "<li>Tabbed browsing with performance optimization</li>"
        "<li>Advanced security and privacy protections</li>"
        "<li>Built-in VPN functionality</li>"
        "<li>AI-powered assistant</li>"
        "<li>Reading mode for distraction-free reading</li>"
        "<li>Extension support</li>"
        "<li>Theme customization</li>"
        "</ul>"
        "<p>Web engine: %1</p>").arg(engine_version_text().toHtmlEscaped());
}
