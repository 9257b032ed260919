/*
 * Plain helpers for showing download sizes and progress and for choosing a file name. A suggested
 * name goes through safe_file_name before free_file_path, which does not remove folder parts
 * itself.
 */
#include "downloads/download_rules.h"

#include <QDir>

// Divides by 1024 until the value drops below it: 1536 becomes 1.5 and gives "1.5 KB". After four
// divisions whatever remains is shown in TB, however large.
QString format_size(double bytes)
{
    static const char *units[] = {"B", "KB", "MB", "GB"};
    double value = bytes;
    for (const char *unit : units) {
        if (value < 1024)
            return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(unit));
        value /= 1024;
    }
    return QStringLiteral("%1 TB").arg(value, 0, 'f', 1);
}

QString safe_file_name(const QString &suggested)
{
    QString name = suggested;
    // Backslashes become slashes first, so one cut removes both kinds of folder part:
    // "..\dir/a.txt" gives "a.txt".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    QString plain;
    for (const QChar c : name) {
        if (c.category() != QChar::Other_Control)
            plain += c;
    }
    // Trimming comes before the checks, so that " .. " is also recognised and replaced.
    plain = plain.trimmed();
    if (plain.isEmpty() || plain == QLatin1String(".") || plain == QLatin1String(".."))
        return QStringLiteral("download");
    return plain;
}

// Asks `taken` about one candidate after another until it says no. With "a.tar.gz" taken, the next
// try is "a.tar (1).gz".
QString free_file_path(const QString &folder, const QString &name,
                       const std::function<bool(const QString &)> &taken)
{
    const QString target = QDir(folder).filePath(name);
    int dot = name.lastIndexOf(QLatin1Char('.'));
    // A name whose dot has only dots before it (".profile") has no extension.
    if (dot >= 0 && name.left(dot).count(QLatin1Char('.')) == dot)
        dot = -1;
    const QString extension = dot >= 0 ? name.mid(dot) : QString();
    // Cut from the full path, so the folder stays part of each candidate.
    const QString base = target.left(target.size() - extension.size());
    QString candidate = target;
    // All three parts go into one arg() call, which fills them in a single pass; a "%1" inside the
    // file name is therefore left as it is.
    for (int counter = 1; taken(candidate); ++counter)
        candidate = QStringLiteral("%1 (%2)%3").arg(base, QString::number(counter), extension);
    return candidate;
}

int download_percent(qint64 received, qint64 total)
{
    // Multiplying first keeps the integer division from giving 0 for every partial count. It
    // rounds down: 199 of 200 is 99, so 100 is not shown early.
    return int(received * 100 / total);
}
