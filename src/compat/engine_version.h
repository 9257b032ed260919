#pragma once

#include <QString>

// Which web engine the browser was built with, e.g.
// "Qt WebEngine 6.4.2 (Chromium 102.0.5005.177)".
QString engine_version_text();

// The major version of the engine's Chromium, e.g. 102.
int engine_chromium_major();
