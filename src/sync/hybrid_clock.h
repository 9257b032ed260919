#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <tuple>

// When a field was written: a hybrid logical clock reading. `wall` follows
// the machine's clock in milliseconds, but never runs behind any stamp this
// machine has seen, so an edit made after reading another machine's edit
// always stamps later, however wrong either clock is. `counter` orders
// stamps within one millisecond; the machine decides the rest, so no two
// machines ever make equal stamps.
struct Stamp
{
    qint64 wall = 0;
    quint32 counter = 0;
    QString machine;

    bool is_null() const { return wall == 0 && counter == 0 && machine.isEmpty(); }
    friend bool operator<(const Stamp &a, const Stamp &b)
    {
        return std::tie(a.wall, a.counter, a.machine) < std::tie(b.wall, b.counter, b.machine);
    }
    friend bool operator==(const Stamp &a, const Stamp &b)
    {
        return a.wall == b.wall && a.counter == b.counter && a.machine == b.machine;
    }
};

class HybridClock
{
public:
    using Now = std::function<std::chrono::system_clock::time_point()>;
    HybridClock(QString machine, Now now = &std::chrono::system_clock::now);

    // A stamp later than every stamp made or seen so far.
    Stamp tick();
    // Another machine's stamp was read.
    void observe(const Stamp &seen);
    // The latest reading, for keeping between runs.
    Stamp last() const { return latest; }
    void resume(const Stamp &saved) { observe(saved); }

private:
    const QString machine;
    const Now now;
    Stamp latest;
};
