#include "tools/linux_stats_source.h"

#include <QFile>
#include <QTextStream>

LinuxStatsSource::LinuxStatsSource(const QString &proc_folder)
    : proc_folder(proc_folder)
{
}

bool LinuxStatsSource::available()
{
    return cpu_times().has_value() && memory_usage().has_value();
}

std::optional<SystemStatsSource::CpuTimes> LinuxStatsSource::cpu_times()
{
    QFile file(proc_folder + QStringLiteral("/stat"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    // "cpu user nice system idle iowait irq softirq steal guest guest_nice";
    // guest time is already counted in user time.
    const QStringList fields = QString::fromLatin1(file.readLine()).simplified().split(QLatin1Char(' '));
    if (fields.size() < 5 || fields.first() != QLatin1String("cpu"))
        return std::nullopt;
    CpuTimes times;
    for (int i = 1; i < fields.size() && i <= 8; ++i) {
        bool ok = false;
        const unsigned long long value = fields.at(i).toULongLong(&ok);
        if (!ok)
            return std::nullopt;
        times.total += value;
        if (i == 4 || i == 5)  // idle and iowait
            times.idle += value;
    }
    return times;
}

std::optional<double> LinuxStatsSource::memory_usage()
{
    QFile file(proc_folder + QStringLiteral("/meminfo"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    double total = -1, available = -1;
    QTextStream lines(&file);
    for (QString line; lines.readLineInto(&line);) {
        const QStringList parts = line.simplified().split(QLatin1Char(' '));
        if (parts.size() < 2)
            continue;
        if (parts.first() == QLatin1String("MemTotal:"))
            total = parts.at(1).toDouble();
        else if (parts.first() == QLatin1String("MemAvailable:"))
            available = parts.at(1).toDouble();
    }
    if (total <= 0 || available < 0)
        return std::nullopt;
    return 100.0 * (total - available) / total;
}
