/*
 * Splits a time into whole seconds, which localtime_r and strftime turn into text, and
 * microseconds, which are appended by hand.
 */
#include "stores/bookmark_time.h"

#include <ctime>

QString bookmark_time_text(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const auto since_epoch = duration_cast<microseconds>(time.time_since_epoch());
    auto seconds_part = duration_cast<seconds>(since_epoch);
    auto micro = since_epoch - duration_cast<microseconds>(seconds_part);
    // duration_cast rounds toward zero, so times before 1970 leave a negative rest: -0.25 s
    // becomes second -1 plus 750000 microseconds.
    if (micro.count() < 0) {
        micro += seconds(1);
        seconds_part -= seconds(1);
    }
    const std::time_t whole = std::time_t(seconds_part.count());
    std::tm local{};
    localtime_r(&whole, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    QString result = QString::fromLatin1(text);
    if (micro.count() != 0)
        result += QStringLiteral(".%1").arg(micro.count(), 6, 10, QLatin1Char('0'));
    return result;
}
