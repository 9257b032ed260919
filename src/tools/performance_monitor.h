#pragma once

#include "tools/system_stats_source.h"

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// Samples system-wide CPU use over one-second intervals and the memory in
// use, on a thread of its own, and reports both through queued signals.
class PerformanceMonitor : public QThread
{
    Q_OBJECT

public:
    explicit PerformanceMonitor(std::unique_ptr<SystemStatsSource> source, QObject *parent = nullptr);
    explicit PerformanceMonitor(QObject *parent = nullptr);
    ~PerformanceMonitor() override;

    // Returns at once: the second being measured is cut short.
    void stop();
    // While paused nothing is read and nothing reported; a resumed monitor
    // measures a fresh second before its next figures.
    void set_paused(bool paused);
    bool is_paused() const { return paused; }

    std::atomic<bool> running{true};

signals:
    void cpuUsageChanged(double usage);
    void memoryUsageChanged(double usage);

protected:
    void run() override;

private:
    // Waits out one second unless stopped or paused first; false then.
    bool wait_one_second();
    // Waits while paused; false when stopped.
    bool wait_while_paused();

    const std::unique_ptr<SystemStatsSource> source;
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> paused{false};
};
