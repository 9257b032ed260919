/*
 * Builds the engine's name and version text and takes the major number from the same Chromium
 * version string.
 */
#include "compat/engine_version.h"

#include <QtGlobal>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <QtWebEngineCore/qtwebenginecoreversion.h>

namespace {

QString chromium_version()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 2, 0)
    return QLatin1String(qWebEngineChromiumVersion());
#else
    // Qt 5.15 does not tell; every release since 5.15.3 is built on Chromium 87.
    return QStringLiteral("87");
#endif
}

}  // namespace

QString engine_version_text()
{
    return QStringLiteral("Qt WebEngine %1 (Chromium %2)")
        .arg(QLatin1String(QTWEBENGINECORE_VERSION_STR), chromium_version());
}

int engine_chromium_major()
{
    // "102.0.5005.177" gives "102" and so 102; the bare "87" has no dot and is taken whole.
    return chromium_version().section(QLatin1Char('.'), 0, 0).toInt();
}
