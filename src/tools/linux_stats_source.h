#pragma once

#include "tools/system_stats_source.h"

#include <QByteArray>
#include <QString>

// Linux: all processors together from /proc/stat, memory in use as total
// minus available from /proc/meminfo.
class LinuxStatsSource : public SystemStatsSource
{
public:
    explicit LinuxStatsSource(const QString &proc_folder = QStringLiteral("/proc"));

    bool available() override;
    std::optional<CpuTimes> cpu_times() override;
    std::optional<double> memory_usage() override;

private:
    const QByteArray stat_path;
    const QByteArray meminfo_path;
};
