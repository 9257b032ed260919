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

bool PerformanceMonitor::wait_one_second()
{
    std::unique_lock<std::mutex> lock(mutex);
    return !wake.wait_for(lock, std::chrono::seconds(1), [this] { return !running.load(); });
}

void PerformanceMonitor::run()
{
    const bool sampling = source->available();
    while (running) {
        if (!sampling) {
            wait_one_second();
            continue;
        }
        const auto before = source->cpu_times();
        if (!wait_one_second())
            break;
        const auto after = source->cpu_times();
        const auto memory = source->memory_usage();
        // A sample that cannot be read is skipped; the next may succeed.
        if (!before || !after || !memory)
            continue;
        // Whole percents of CPU and tenths of memory: finer figures would
        // change the labels, and repaint the window, every second.
        emit cpuUsageChanged(std::round(cpu_usage_between(*before, *after)));
        emit memoryUsageChanged(std::round(*memory * 10) / 10);
    }
}
