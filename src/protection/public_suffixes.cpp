#include "protection/public_suffixes.h"

#include <QFile>
#include <QLoggingCategory>
#include <QUrl>

#include <cstdint>
#include <vector>

Q_LOGGING_CATEGORY(lcSuffixes, "tarnel.protection.suffixes")

namespace {

// Suffixes are kept as 64-bit hashes, taken from the last character to the
// first: the hash of a longer suffix goes on from that of the shorter one, so
// all suffixes of a host are hashed in one pass without copying it, which
// matters because every third-party question asks.
constexpr std::uint64_t hash_start = 14695981039346656037ull;

std::uint64_t hash_on(std::uint64_t hash, std::string_view more)
{
    for (auto c = more.rbegin(); c != more.rend(); ++c)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
    return hash;
}

std::uint64_t name_hash(std::string_view name)
{
    return hash_on(hash_start, name);
}

enum Kind : std::uint8_t {
    rule = 1,       // "co.uk"
    wildcard = 2,   // "ck" for "*.ck"
    exception = 4,  // "www.ck" for "!www.ck"
};

// One flat table, open addressing: a look-up is one probe into memory more
// often than not.
class SuffixList
{
public:
    void add(std::uint64_t hash, Kind kind)
    {
        if ((entries_count_ + 1) * 2 > table_.size())
            grow();
        put(hash, kind);
        ++entries_count_;
    }

    std::uint8_t kinds(std::uint64_t hash) const
    {
        if (table_.empty())
            return 0;
        for (std::size_t at = hash & (table_.size() - 1);; at = (at + 1) & (table_.size() - 1)) {
            if (table_[at].hash == hash && table_[at].kinds)
                return table_[at].kinds;
            if (!table_[at].kinds)
                return 0;
        }
    }

private:
    struct Entry
    {
        std::uint64_t hash = 0;
        std::uint8_t kinds = 0;
    };

    void put(std::uint64_t hash, std::uint8_t kinds)
    {
        for (std::size_t at = hash & (table_.size() - 1);; at = (at + 1) & (table_.size() - 1)) {
            if (!table_[at].kinds || table_[at].hash == hash) {
                table_[at].hash = hash;
                table_[at].kinds |= kinds;
                return;
            }
        }
    }

    void grow()
    {
        std::vector<Entry> old = std::move(table_);
        table_.assign(old.empty() ? 1024 : old.size() * 2, Entry{});
        for (const Entry &entry : old) {
            if (entry.kinds)
                put(entry.hash, entry.kinds);
        }
    }

    std::vector<Entry> table_;
    std::size_t entries_count_ = 0;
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
        list.add(name_hash(ace.toLower().toStdString()),
                 line.startsWith('!') ? exception : line.startsWith("*.") ? wildcard : rule);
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

std::string_view registrable_domain(std::string_view host)
{
    if (is_ip_address(host) || host.find('.') == std::string_view::npos)
        return host;
    const SuffixList &list = suffix_list();
    // From the last label leftwards; the longest rule that holds decides, and
    // without one the last label is the public suffix.
    std::size_t label = host.rfind('.') + 1;
    std::size_t suffix = label;
    std::uint64_t hash = name_hash(host.substr(label));
    std::uint8_t kinds = list.kinds(hash);
    while (label > 0) {
        const std::size_t dot = label - 1;
        const std::size_t start = dot == 0 ? 0 : host.rfind('.', dot - 1) + 1;
        const std::uint8_t parent_kinds = kinds;
        hash = hash_on(hash, host.substr(start, label - start));
        kinds = list.kinds(hash);
        if (kinds & exception) {
            suffix = label;
            break;
        }
        if ((kinds & rule) || (parent_kinds & wildcard))
            suffix = start;
        label = start;
    }
    if (suffix == 0)
        return host;
    const auto before = host.rfind('.', suffix - 2);
    return host.substr(before == std::string_view::npos ? 0 : before + 1);
}
