#pragma once

#include <optional>

// Where the performance monitor reads the machine's figures.
class SystemStatsSource
{
public:
    // Cumulative processor time counters: the busy part is total - idle.
    struct CpuTimes
    {
        unsigned long long idle = 0;
        unsigned long long total = 0;
    };

    virtual ~SystemStatsSource() = default;
    virtual bool available() = 0;
    virtual std::optional<CpuTimes> cpu_times() = 0;
    // Percent of physical memory in use.
    virtual std::optional<double> memory_usage() = 0;
};

// Percent of processor time spent busy between two readings.
double cpu_usage_between(const SystemStatsSource::CpuTimes &before, const SystemStatsSource::CpuTimes &after);
