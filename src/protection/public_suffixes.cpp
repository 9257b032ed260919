#include "protection/public_suffixes.h"

#include <QFile>
#include <QLoggingCategory>
#include <QUrl>

#include <unordered_set>

Q_LOGGING_CATEGORY(lcSuffixes, "tarnel.protection.suffixes")

namespace {

struct SuffixList
{
    std::unordered_set<std::string> rules;       // "co.uk"
    std::unordered_set<std::string> wildcards;   // "ck" for "*.ck"
    std::unordered_set<std::string> exceptions;  // "www.ck" for "!www.ck"
};

SuffixList read_suffix_list()
{
    SuffixList list;
    QFile file(QStringLiteral("/usr/share/publicsuffix/public_suffix_list.dat"));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSuffixes) << "no public suffix list:" << file.fileName() << file.errorString()
                              << "- sites are told apart by their last two labels";
        return list;
    }
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith("//"))
            continue;
        // Unicode entries are kept in the form hosts arrive in.
        const QByteArray ace = QUrl::toAce(QString::fromUtf8(line).remove(QLatin1Char('!')).remove(QStringLiteral("*.")));
        const std::string rule = ace.toLower().toStdString();
        if (line.startsWith('!'))
            list.exceptions.insert(rule);
        else if (line.startsWith("*."))
            list.wildcards.insert(rule);
        else
            list.rules.insert(rule);
    }
    return list;
}

const SuffixList &suffix_list()
{
    static const SuffixList list = read_suffix_list();
    return list;
}

bool is_ip_address(std::string_view host)
{
    return host.find(':') != std::string_view::npos
        || host.find_first_not_of("0123456789.") == std::string_view::npos;
}

}  // namespace

std::string registrable_domain(std::string_view host)
{
    if (is_ip_address(host) || host.find('.') == std::string_view::npos)
        return std::string(host);
    const SuffixList &list = suffix_list();
    // The longest public suffix decides; `start` walks label by label.
    std::size_t suffix = std::string_view::npos;
    for (std::size_t start = 0; start != std::string_view::npos;) {
        const std::string candidate(host.substr(start));
        const auto dot = host.find('.', start);
        if (list.exceptions.count(candidate)) {
            suffix = dot == std::string_view::npos ? start : dot + 1;
            break;
        }
        const bool wildcard = dot != std::string_view::npos && list.wildcards.count(std::string(host.substr(dot + 1)));
        if (list.rules.count(candidate) || wildcard) {
            suffix = start;
            break;
        }
        start = dot == std::string_view::npos ? dot : dot + 1;
    }
    if (suffix == std::string_view::npos)
        suffix = host.rfind('.') + 1;
    if (suffix == 0)
        return std::string(host);
    const auto label = host.rfind('.', suffix - 2);
    return std::string(host.substr(label == std::string_view::npos ? 0 : label + 1));
}
