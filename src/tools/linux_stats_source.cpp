#include "tools/linux_stats_source.h"

#include <QFile>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Reads the start of a small /proc file in one system call: no allocation,
// since this runs every second for as long as the browser does.
std::size_t read_start(const QByteArray &path, char *buffer, std::size_t size)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const ssize_t got = ::read(fd, buffer, size - 1);
    ::close(fd);
    const std::size_t length = got > 0 ? std::size_t(got) : 0;
    buffer[length] = '\0';
    return length;
}

// The number of kB after `key` in /proc/meminfo's text, or -1.
double meminfo_value(const char *text, const char *key)
{
    const char *found = std::strstr(text, key);
    if (!found)
        return -1;
    char *end = nullptr;
    const double value = std::strtod(found + std::strlen(key), &end);
    return end == found + std::strlen(key) ? -1 : value;
}

}  // namespace

LinuxStatsSource::LinuxStatsSource(const QString &proc_folder)
    : stat_path(QFile::encodeName(proc_folder + QStringLiteral("/stat")))
    , meminfo_path(QFile::encodeName(proc_folder + QStringLiteral("/meminfo")))
{
}

bool LinuxStatsSource::available()
{
    return cpu_times().has_value() && memory_usage().has_value();
}

std::optional<SystemStatsSource::CpuTimes> LinuxStatsSource::cpu_times()
{
    char text[512];
    if (read_start(stat_path, text, sizeof text) == 0 || std::strncmp(text, "cpu ", 4) != 0)
        return std::nullopt;
    // "cpu user nice system idle iowait irq softirq steal guest guest_nice";
    // guest time is already counted in user time.
    CpuTimes times;
    const char *at = text + 4;
    int fields = 0;
    for (; fields < 8; ++fields) {
        char *end = nullptr;
        const unsigned long long value = std::strtoull(at, &end, 10);
        if (end == at)
            break;
        at = end;
        times.total += value;
        if (fields == 3 || fields == 4)  // idle and iowait
            times.idle += value;
    }
    if (fields < 4 || (*at != '\n' && *at != ' ' && *at != '\0'))
        return std::nullopt;
    return times;
}

std::optional<double> LinuxStatsSource::memory_usage()
{
    char text[4096];
    if (read_start(meminfo_path, text, sizeof text) == 0)
        return std::nullopt;
    const double total = meminfo_value(text, "MemTotal:");
    const double available = meminfo_value(text, "MemAvailable:");
    if (total <= 0 || available < 0)
        return std::nullopt;
    return 100.0 * (total - available) / total;
}
