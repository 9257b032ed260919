#include "tools/performance_monitor.h"

#include "tools/linux_stats_source.h"

#include <chrono>
#include <cmath>

PerformanceMonitor::PerformanceMonitor(std::unique_ptr<SystemStatsSource> source, QObject *parent)
    : QThread(parent)
    , source(std::move(source))
{
}

PerformanceMonitor::PerformanceMonitor(QObject *parent)
    : PerformanceMonitor(std::make_unique<LinuxStatsSource>(), parent)
{
}

PerformanceMonitor::~PerformanceMonitor()
{
    stop();
}

void PerformanceMonitor::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        running = false;
    }
    wake.notify_all();
    wait();
}

void PerformanceMonitor::set_paused(bool pause)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        paused = pause;
    }
    wake.notify_all();
}

bool PerformanceMonitor::wait_one_second()
{
    std::unique_lock<std::mutex> lock(mutex);
    return !wake.wait_for(lock, std::chrono::seconds(1), [this] { return !running.load() || paused.load(); });
}

bool PerformanceMonitor::wait_while_paused()
{
    std::unique_lock<std::mutex> lock(mutex);
    wake.wait(lock, [this] { return !running.load() || !paused.load(); });
    return running;
}

void PerformanceMonitor::run()
{
    const bool sampling = source->available();
    // Each second's closing reading opens the next: one read per second.
    std::optional<SystemStatsSource::CpuTimes> before;
    while (running) {
        if (paused) {
            if (!wait_while_paused())
                break;
            before.reset();
        }
        if (!sampling) {
            wait_one_second();
            continue;
        }
        if (!before)
            before = source->cpu_times();
        if (!wait_one_second())
            continue;
        const auto after = source->cpu_times();
        const auto memory = source->memory_usage();
        // A sample that cannot be read is skipped; the next may succeed.
        if (before && after && memory) {
            // Whole percents of CPU and tenths of memory: finer figures would
            // change the labels, and repaint the window, every second.
            emit cpuUsageChanged(std::round(cpu_usage_between(*before, *after)));
            emit memoryUsageChanged(std::round(*memory * 10) / 10);
        }
        before = after;
    }
}
