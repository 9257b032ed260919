/*
 * Makes stamps that keep rising: tick takes the machine's time once it has moved on and counts up
 * otherwise, while observe lifts the reading to a later stamp from elsewhere.
 */
#include "sync/hybrid_clock.h"

#include <algorithm>

HybridClock::HybridClock(QString machine, Now now)
    : machine(std::move(machine))
    , now(std::move(now))
{
    latest.machine = this->machine;
}

Stamp HybridClock::tick()
{
    const qint64 physical =
        std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch()).count();
    if (physical > latest.wall) {
        latest.wall = physical;
        latest.counter = 0;
    } else {
        // With the latest reading at wall 1000, counter 2 and a clock showing 990, the next stamp
        // is 1000, 3.
        ++latest.counter;
    }
    latest.machine = machine;
    return latest;
}

void HybridClock::observe(const Stamp &seen)
{
    if (seen.wall > latest.wall) {
        latest.wall = seen.wall;
        latest.counter = seen.counter;
    } else if (seen.wall == latest.wall) {
        latest.counter = std::max(latest.counter, seen.counter);
    }
}
