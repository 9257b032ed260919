#include "protection/list_file.h"

#include "compat/strict_utf8.h"

#include <QFile>
#include <QLocale>
#include <QObject>

#include <algorithm>

namespace {

// Splits at LF, CR LF and CR; a final line without an end is kept. Works on
// bytes and on decoded text alike.
template <typename Text>
std::vector<Text> split_lines(const Text &text)
{
    std::vector<Text> lines;
    int start = 0;
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const auto c = text.at(i);
        if (c != '\n' && c != '\r')
            continue;
        lines.push_back(text.mid(start, i - start));
        if (c == '\r' && i + 1 < size && text.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.push_back(text.mid(start));
    return lines;
}

// Removes, in place, every line longer than the limit; how many went.
int drop_long_lines(QByteArray &bytes)
{
    char *data = bytes.data();
    const int size = bytes.size();
    int dropped = 0;
    int kept_end = 0;
    for (int start = 0; start < size;) {
        int end = start;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        const int next = std::min(end + 1, size);
        if (end - start > list_line_byte_limit) {
            ++dropped;
        } else {
            if (kept_end != start)
                std::copy(data + start, data + next, data + kept_end);
            kept_end += next - start;
        }
        start = next;
    }
    bytes.truncate(kept_end);
    return dropped;
}

}  // namespace

QStringList decode_list_lines(const QByteArray &bytes)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray text = bytes.startsWith(bom) ? bytes.mid(bom.size()) : bytes;

    if (const std::optional<QString> all = strict_utf8(text)) {
        const std::vector<QString> lines = split_lines(*all);
        return QStringList(lines.begin(), lines.end());
    }

    QStringList decoded;
    for (const QByteArray &line : split_lines(text)) {
        // Line ends are ASCII, so no multi-byte sequence spans two lines and
        // each line can be checked on its own.
        const std::optional<QString> value = strict_utf8(line);
        if (!value)
            break;
        decoded.append(*value);
    }
    return decoded;
}

QString line_count(int count)
{
    return count == 1 ? QObject::tr("1 line") : QObject::tr("%1 lines").arg(QLocale().toString(count));
}

QString list_cut_problem(qint64 size)
{
    const auto mebibytes = [](qint64 bytes) { return QLocale().toString(double(bytes) / (1024 * 1024), 'f', 0); };
    return QObject::tr("only its first %1 MiB of %2 MiB were read").arg(mebibytes(list_byte_limit), mebibytes(size));
}

QStringList read_list_file(const QString &path, QString *problem)
{
    // The lists are optional; one that is absent or unreadable blocks nothing.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.read(list_byte_limit);
    QStringList problems;
    if (file.size() > list_byte_limit) {
        // The cut line is not a line of the file.
        const int end = std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r'));
        bytes.truncate(end + 1);
        problems << list_cut_problem(file.size());
    }
    if (const int long_lines = drop_long_lines(bytes))
        problems << QObject::tr("%1 longer than 64 KiB skipped").arg(line_count(long_lines));
    if (problem)
        *problem = problems.join(QStringLiteral("; "));
    return decode_list_lines(bytes);
}

std::vector<QString> domain_entries(const QStringList &lines)
{
    std::vector<QString> entries;
    for (const QString &line : lines) {
        const QString entry = line.trimmed();
        if (!entry.isEmpty())
            entries.push_back(entry);
    }
    return entries;
}

std::vector<QString> rule_entries(const QStringList &lines)
{
    std::vector<QString> entries;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('!')))
            continue;
        const QString entry = line.trimmed();
        if (!entry.isEmpty())
            entries.push_back(entry);
    }
    return entries;
}
