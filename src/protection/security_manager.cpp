#include "protection/security_manager.h"

#include "protection/list_file.h"
#include "settings/data_locations.h"

#include <QDir>
#include <QUrl>

namespace {

QSet<QString> to_set(const std::vector<QString> &entries)
{
    return QSet<QString>(entries.begin(), entries.end());
}

}  // namespace

SecurityManager::SecurityManager()
    : SecurityManager(QDir(app_data_folder()).filePath(QStringLiteral("security")))
{
}

SecurityManager::SecurityManager(const QString &security_folder)
    : folder(security_folder)
    , malicious_domains(load_malicious_domains())
    , adblock_rules(load_adblock_rules())
    , rule_matcher(std::vector<QString>(adblock_rules.begin(), adblock_rules.end()))
{
}

QSet<QString> SecurityManager::load_malicious_domains() const
{
    return to_set(domain_entries(
        read_list_file(QDir(folder).filePath(QStringLiteral("malicious_domains.txt")))));
}

QSet<QString> SecurityManager::load_adblock_rules() const
{
    return to_set(rule_entries(
        read_list_file(QDir(folder).filePath(QStringLiteral("adblock_rules.txt")))));
}

bool SecurityManager::is_listed_host(const QString &url) const
{
    return malicious_domains.contains(QUrl(url).host());
}

bool SecurityManager::is_url_safe(const QString &url) const
{
    return !is_listed_host(url);
}

bool SecurityManager::should_block_request(const QString &url) const
{
    return is_listed_host(url) || rule_matcher.matches(url);
}

bool SecurityManager::should_block_request(const QUrl &url, bool check_hosts, bool check_rules) const
{
    return (check_hosts && malicious_domains.contains(url.host()))
        || (check_rules && rule_matcher.matches(url.toString()));
}
