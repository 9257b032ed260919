#include "app/engine_flags.h"

namespace {

constexpr char flags_variable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

}  // namespace

QByteArray engine_flags(const QByteArray &inherited, const QString &cache_folder)
{
    const QByteArray own = QStringLiteral("--disk-cache-dir=\"%1\" --disk-cache-size=50000000")
                               .arg(cache_folder)
                               .toLocal8Bit();
    const QByteArray kept = inherited.trimmed();
    return kept.isEmpty() ? own : kept + ' ' + own;
}

void set_engine_flags(const QString &cache_folder)
{
    // Every window sets the variable again; what came from outside is what
    // it held before the first.
    static const QByteArray inherited = qgetenv(flags_variable);
    qputenv(flags_variable, engine_flags(inherited, cache_folder));
}
