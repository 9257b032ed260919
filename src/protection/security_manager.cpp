/*
 * Loads two text lists at construction and then answers whether an address has a host from the
 * first or contains a rule from the second. The files become string sets, and from these come the
 * hash set of host forms and the rule matcher, so later questions do not touch the disk. The
 * should_block_request overloads combine both checks.
 */
#include "protection/security_manager.h"

#include "protection/filter_syntax.h"
#include "protection/list_file.h"
#include "settings/data_locations.h"

#include <QDir>
#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcProtection, "tarnel.protection.lists")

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

// Members are initialised in the order the class declares them: folder and problems_ before the
// loaders that use them, and both sets before rule_matcher and listed_hosts, which are built from
// them. Reordering the declarations would read unconstructed members.
SecurityManager::SecurityManager(const QString &security_folder)
    : folder(security_folder)
    , problems_()
    , malicious_domains(load_malicious_domains())
    , adblock_rules(load_adblock_rules())
    , rule_matcher(std::vector<QString>(adblock_rules.begin(), adblock_rules.end()))
    , listed_hosts(host_forms())
{
}

QStringList SecurityManager::read_lines(const QString &name) const
{
    QString problem;
    const QStringList lines = read_list_file(QDir(folder).filePath(name), &problem);
    if (!problem.isEmpty()) {
        qCWarning(lcProtection) << QDir(folder).filePath(name) << problem;
        // A problem does not discard the list: the lines that were read are still returned and
        // used.
        problems_ << name + QStringLiteral(": ") + problem;
    }
    return lines;
}

QSet<QString> SecurityManager::load_malicious_domains() const
{
    return to_set(domain_entries(read_lines(QStringLiteral("malicious_domains.txt"))));
}

QSet<QString> SecurityManager::load_adblock_rules() const
{
    return to_set(rule_entries(read_lines(QStringLiteral("adblock_rules.txt"))));
}

std::unordered_set<std::string> SecurityManager::host_forms() const
{
    std::unordered_set<std::string> forms;
    for (const QString &entry : malicious_domains) {
        forms.insert(entry.toStdString());
        // Entries with capitals match nothing, as hosts arrive in lower case.
        if (entry == entry.toLower()) {
            // Both spellings are kept, the entry's own and its ASCII one; an entry that ascii_host
            // turns into nothing keeps just its own.
            if (std::string ace = ascii_host(entry.toStdString()); !ace.empty())
                forms.insert(std::move(ace));
        }
    }
    return forms;
}

bool SecurityManager::is_listed_host(const QUrl &url) const
{
    if (listed_hosts.empty())
        return false;
    // A host may be listed, and may arrive, in Unicode or in its "xn--" form,
    // and with a trailing dot.
    const std::string host = url.host().toStdString();
    // The host as it arrived is tried first, so the conversion is skipped when that already
    // matches.
    return listed_hosts.count(host) || listed_hosts.count(ascii_host(host));
}

bool SecurityManager::is_listed_host(const QString &url) const
{
    return is_listed_host(QUrl(url));
}

bool SecurityManager::is_url_safe(const QString &url) const
{
    return !is_listed_host(url);
}

bool SecurityManager::should_block_request(const QString &url) const
{
    return is_listed_host(url) || rule_matcher.matches(url);
}

// The host check goes first, so a listed host is answered without scanning for rules. The rules
// see QUrl's rendering of the address here, while the QString overload scans the text as given;
// percent-encoded characters can differ between the two.
bool SecurityManager::should_block_request(const QUrl &url, bool check_hosts, bool check_rules) const
{
    // Without rules there is no need for the address's text.
    return (check_hosts && is_listed_host(url))
        || (check_rules && !adblock_rules.isEmpty() && rule_matcher.matches(url.toString()));
}
