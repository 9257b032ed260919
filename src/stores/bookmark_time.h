#pragma once

#include <QString>

#include <chrono>

// Local wall-clock time as YYYY-MM-DDTHH:MM:SS.ffffff (microseconds), without
// the fraction when the microseconds are exactly zero.
QString bookmark_time_text(std::chrono::system_clock::time_point time);
