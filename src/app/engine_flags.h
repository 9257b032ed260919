#pragma once

#include <QByteArray>
#include <QString>

// The engine's switches for the web cache folder. The engine takes its
// switches from QTWEBENGINE_CHROMIUM_FLAGS instead of the command line once
// that variable is set, so the switches the variable held when the program
// started are kept in front: a user's own engine switches still apply.
QByteArray engine_flags(const QByteArray &inherited, const QString &cache_folder);

// Sets QTWEBENGINE_CHROMIUM_FLAGS for the cache folder, keeping the value the
// program started with.
void set_engine_flags(const QString &cache_folder);
