/*
 * Watches the machine's available memory on a repeating timer and puts tabs to sleep one at a
 * time. When a reading falls below the limit in the settings, the awake tabs of the registered
 * TabSleep objects are gathered, sorted by when they were last shown, and tried in turn until one
 * sleeps. The answer comes through a callback, so `busy` and `asking` carry the state from one
 * check to the next.
 */
#include "browsing/memory_pressure.h"

#include "browsing/tab_sleep.h"
#include "settings/settings_stores.h"

#include <QFile>
#include <QWebEngineView>

#include <algorithm>

namespace {

constexpr int check_interval_ms = 5000;

std::optional<qint64> kib_line(const QByteArray &text, const QByteArray &name)
{
    // The name must start a line, so the newline before it is part of the search; the text's first
    // line has none and is tested separately.
    const int at = text.indexOf('\n' + name + ':');
    const int start = at >= 0 ? at + 1 : (text.startsWith(name + ':') ? 0 : -1);
    if (start < 0)
        return std::nullopt;
    const int end = text.indexOf('\n', start);
    // From "MemTotal:   16384000 kB" this leaves the words "16384000" and "kB". Without a closing
    // newline, the length -1 takes the rest of the text.
    const QList<QByteArray> words = text.mid(start + name.size() + 1, end < 0 ? -1 : end - start - name.size() - 1)
                                        .simplified()
                                        .split(' ');
    bool number = false;
    const qint64 kib = words.value(0).toLongLong(&number);
    return number ? std::optional(kib) : std::nullopt;
}

std::optional<MemoryFigures> system_memory()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return std::nullopt;
    return memory_from_meminfo(meminfo.readAll());
}

}  // namespace

std::optional<MemoryFigures> memory_from_meminfo(const QByteArray &text)
{
    const auto total = kib_line(text, "MemTotal");
    const auto available = kib_line(text, "MemAvailable");
    if (!total || !available)
        return std::nullopt;
    // KiB to MiB, rounded down: 16384000 becomes 16000.
    return MemoryFigures{*total / 1024, *available / 1024};
}

MemoryPressure &MemoryPressure::instance()
{
    // Never deleted, so its timer is not destroyed at exit after the application object has gone.
    static MemoryPressure *pressure = new MemoryPressure;
    return *pressure;
}

MemoryPressure::MemoryPressure()
    : reading(&system_memory)
{
    connect(&timer, &QTimer::timeout, this, &MemoryPressure::check);
    timer.start(check_interval_ms);
}

void MemoryPressure::add(TabSleep *windows_tabs)
{
    // Pointers to deleted objects have turned null and are dropped here, so the list does not keep
    // growing.
    sleepers.erase(std::remove(sleepers.begin(), sleepers.end(), nullptr), sleepers.end());
    sleepers.emplace_back(windows_tabs);
}

void MemoryPressure::set_reading(Reading chosen)
{
    reading = std::move(chosen);
}

void MemoryPressure::check()
{
    const auto settings = stores::open(stores::settings);
    // A page that never answers must not hold every later check up.
    if ((busy && asking.elapsed() < check_interval_ms * 2)
        || !settings->value(keys::tab_sleep_under_pressure, true).toBool())
        return;
    const auto memory = reading();
    if (!memory)
        return;
    // With no stored limit, a total of 16000 gives 1600; exactly 1600 available still counts as
    // enough.
    const qint64 below = settings->value(keys::tab_sleep_below_mb, memory->total_mb / 10).toLongLong();
    if (memory->available_mb >= below)
        return;
    std::vector<std::pair<std::chrono::steady_clock::time_point, QPointer<QWebEngineView>>> awake;
    for (const QPointer<TabSleep> &sleeper : sleepers) {
        if (sleeper) {
            for (const auto &[view, shown] : sleeper->awake_tabs())
                awake.emplace_back(shown, view);
        }
    }
    // Oldest first; tabs with equal times keep the order they were gathered in.
    std::stable_sort(awake.begin(), awake.end(),
                     [](const auto &one, const auto &other) { return one.first < other.first; });
    // Guarded pointers, because a tab may be closed while an earlier candidate is being asked.
    std::vector<QPointer<QWebEngineView>> candidates;
    for (const auto &[shown, view] : awake)
        candidates.push_back(view);
    put_oldest_to_sleep(std::move(candidates), 0);
}

void MemoryPressure::put_oldest_to_sleep(std::vector<QPointer<QWebEngineView>> candidates, std::size_t next)
{
    // No page is being asked at this point, and both ways out without a candidate must leave it
    // so.
    busy = false;
    while (next < candidates.size() && !candidates[next])
        ++next;
    if (next == candidates.size())
        return;
    QWebEngineView *view = candidates[next];
    TabSleep *owner = nullptr;
    for (const QPointer<TabSleep> &sleeper : sleepers) {
        if (sleeper && sleeper->knows(view))
            owner = sleeper;
    }
    if (!owner)
        return put_oldest_to_sleep(std::move(candidates), next + 1);
    // Set before the call: if the callback ran inside put_to_sleep, setting it afterwards would
    // undo its reset.
    busy = true;
    asking.start();
    // A refusal moves on to the next candidate at once; after a success, the next check decides
    // whether another tab has to go.
    owner->put_to_sleep(view, [this, candidates = std::move(candidates), next](bool slept, const QString &) {
        if (slept)
            busy = false;
        else
            put_oldest_to_sleep(candidates, next + 1);
    });
}
