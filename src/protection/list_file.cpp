#include "protection/list_file.h"

#include <QFile>
#include <QTextCodec>

namespace {

// Splits at LF, CR LF and CR; a final line without an end is kept.
std::vector<QByteArray> split_lines(const QByteArray &bytes)
{
    std::vector<QByteArray> lines;
    int start = 0;
    const int size = bytes.size();
    for (int i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r')
            continue;
        lines.push_back(bytes.mid(start, i - start));
        if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.push_back(bytes.mid(start));
    return lines;
}

}  // namespace

QStringList decode_list_lines(const QByteArray &bytes)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    QStringList decoded;
    const QByteArray text = bytes.startsWith(bom) ? bytes.mid(bom.size()) : bytes;
    for (const QByteArray &line : split_lines(text)) {
        // Line ends are ASCII, so no multi-byte sequence spans two lines and
        // each line can be checked on its own.
        QTextCodec::ConverterState state;
        const QString value = utf8->toUnicode(line.constData(), line.size(), &state);
        if (state.invalidChars > 0 || state.remainingChars > 0)
            break;
        decoded.append(value);
    }
    return decoded;
}

QStringList read_list_file(const QString &path)
{
    // The lists are optional; one that is absent or unreadable blocks nothing.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decode_list_lines(file.readAll());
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
