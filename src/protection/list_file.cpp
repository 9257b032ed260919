#include "protection/list_file.h"

#include <QFile>
#include <QTextCodec>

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

}  // namespace

QStringList decode_list_lines(const QByteArray &bytes)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    const QByteArray text = bytes.startsWith(bom) ? bytes.mid(bom.size()) : bytes;

    QTextCodec::ConverterState whole;
    const QString all = utf8->toUnicode(text.constData(), text.size(), &whole);
    if (whole.invalidChars == 0 && whole.remainingChars == 0) {
        const std::vector<QString> lines = split_lines(all);
        return QStringList(lines.begin(), lines.end());
    }

    QStringList decoded;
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
