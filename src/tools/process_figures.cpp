/*
 * Reads memory and processor use of single processes from their proc files. The two parsers take
 * the file's text and return nothing when it does not have the expected form. ProcessSampler keeps
 * the tick counts and the time of its last sample, because a CPU percentage needs two samples to
 * compare.
 */
#include "tools/process_figures.h"

#include <QFile>
#include <QList>
#include <QLoggingCategory>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcProcessFigures, "tarnel.tools.processes")

namespace {

// The files are a few hundred bytes; a bound keeps a strange file harmless.
constexpr qint64 largest_read = 64 * 1024;

}  // namespace

std::optional<qint64> pss_kb_from_smaps_rollup(const QByteArray &text)
{
    for (const QByteArray &line : text.split('\n')) {
        if (!line.startsWith("Pss:"))
            continue;
        // "Pss:    1234 kB" becomes "1234" and "kB". value() gives an empty array for a missing
        // part, which then fails the checks.
        const QList<QByteArray> parts = line.mid(4).simplified().split(' ');
        bool number = false;
        const qint64 kb = parts.value(0).toLongLong(&number);
        if (number && kb >= 0 && parts.value(1) == "kB")
            return kb;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<quint64> cpu_ticks_from_stat(const QByteArray &text)
{
    // The process name may itself hold spaces and brackets, as in "42 (a) b) S 1", so the fields
    // are counted from the last bracket.
    const int name_end = text.lastIndexOf(')');
    if (name_end < 0)
        return std::nullopt;
    // After the name: state, ppid, pgrp, session, tty, tpgid, flags,
    // minflt, cminflt, majflt, cmajflt, utime, stime, ...
    const QList<QByteArray> fields = text.mid(name_end + 1).simplified().split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    bool user_ok = false;
    bool system_ok = false;
    const quint64 user = fields[11].toULongLong(&user_ok);
    const quint64 system = fields[12].toULongLong(&system_ok);
    if (!user_ok || !system_ok)
        return std::nullopt;
    return user + system;
}

ProcessSampler::ProcessSampler(QString proc_folder, Clock clock)
    : proc_folder(std::move(proc_folder))
    , clock(std::move(clock))
{
}

// A process that has ended or may not be read gives empty bytes, which both parsers turn into no
// value.
QByteArray ProcessSampler::read(qint64 pid, const char *file) const
{
    QFile source(QStringLiteral("%1/%2/%3").arg(proc_folder).arg(pid).arg(QLatin1String(file)));
    if (!source.open(QIODevice::ReadOnly)) {
        qCDebug(lcProcessFigures) << "cannot read" << source.fileName() << source.errorString();
        return {};
    }
    return source.read(largest_read);
}

QHash<qint64, ProcessFigures> ProcessSampler::sample(const QSet<qint64> &pids)
{
    const auto now = clock();
    const double seconds = std::chrono::duration<double>(now - last_time).count();
    static const long ticks_per_second = ::sysconf(_SC_CLK_TCK);
    QHash<qint64, ProcessFigures> figures;
    QHash<qint64, quint64> ticks;
    for (const qint64 pid : pids) {
        // Creates the entry at once, so each pid asked for is in the result even when nothing
        // could be read.
        ProcessFigures &process = figures[pid];
        process.pss_kb = pss_kb_from_smaps_rollup(read(pid, "smaps_rollup"));
        const std::optional<quint64> used = cpu_ticks_from_stat(read(pid, "stat"));
        if (!used)
            continue;
        ticks.insert(pid, *used);
        const auto before = last_ticks.constFind(pid);
        // With 100 ticks per second, 150 more ticks in 2 seconds are 75 percent; several busy
        // threads can exceed 100. A count below the last one, as when a pid is reused, is skipped,
        // since the unsigned difference would wrap.
        if (before != last_ticks.cend() && *used >= *before && seconds > 0 && ticks_per_second > 0)
            process.cpu_percent = 100.0 * double(*used - *before) / double(ticks_per_second) / seconds;
    }
    // Replaced, not merged: a pid left out of this sample, or unreadable in it, starts afresh next
    // time.
    last_ticks = std::move(ticks);
    last_time = now;
    return figures;
}
