/*
 * Turns two readings of cumulative counters into a busy percentage.
 */
#include "tools/system_stats_source.h"

double cpu_usage_between(const SystemStatsSource::CpuTimes &before, const SystemStatsSource::CpuTimes &after)
{
    // Equal totals would divide by zero, and a smaller later total would wrap around.
    if (after.total <= before.total)
        return 0.0;
    const double total = double(after.total - before.total);
    const double idle = double(after.idle >= before.idle ? after.idle - before.idle : 0);
    // For example, 200 more in total with 50 more idle gives 75.
    return 100.0 * (total - idle) / total;
}
