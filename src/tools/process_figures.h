#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// What one process costs, as /proc tells it.
struct ProcessFigures
{
    std::optional<qint64> pss_kb;       // proportional set size
    std::optional<double> cpu_percent;  // of one processor, since the last reading
};

// "Pss:" of /proc/<pid>/smaps_rollup's text, in kB.
std::optional<qint64> pss_kb_from_smaps_rollup(const QByteArray &text);
// User plus system time of /proc/<pid>/stat's text, in clock ticks. The
// process's name comes in parentheses and may hold spaces and parentheses
// itself, so the fields are counted from its last ')'.
std::optional<quint64> cpu_ticks_from_stat(const QByteArray &text);

// Reads the memory and processor time of processes; the processor figure is
// the share of one processor each used since the previous reading.
class ProcessSampler
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit ProcessSampler(QString proc_folder = QStringLiteral("/proc"),
                            Clock clock = &std::chrono::steady_clock::now);

    QHash<qint64, ProcessFigures> sample(const QSet<qint64> &pids);

private:
    QByteArray read(qint64 pid, const char *file) const;

    const QString proc_folder;
    const Clock clock;
    QHash<qint64, quint64> last_ticks;
    std::chrono::steady_clock::time_point last_time;
};
