#pragma once

#include "protection/rule_matcher.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <string>
#include <unordered_set>

// The dangerous-host list and the blocking rules, read once from the
// `security` folder of the app data folder and only read afterwards.
class SecurityManager
{
    // Declared first: the loaders below read them while the sets are filled.
    const QString folder;
    // What the loaders had to leave out, one text per file that names it.
    mutable QStringList problems_;

public:
    SecurityManager();
    explicit SecurityManager(const QString &security_folder);

    QSet<QString> load_malicious_domains() const;
    QSet<QString> load_adblock_rules() const;

    // False when the address's host is listed as dangerous.
    bool is_url_safe(const QString &url) const;
    // True when the host is listed or any rule occurs in the address.
    bool should_block_request(const QString &url) const;
    // The same question for an address the engine has already parsed, which
    // spares parsing it again for every request of a page. Either list can be
    // left out, as the user's preferences ask.
    bool should_block_request(const QUrl &url, bool check_hosts = true, bool check_rules = true) const;

    const QSet<QString> malicious_domains;
    const QSet<QString> adblock_rules;

    // "adblock_rules.txt: only its first 64 MiB of 200 MiB were read", and the like.
    const QStringList &problems() const { return problems_; }

private:
    const RuleMatcher rule_matcher;
    // Every listed host in the forms it is looked up by.
    const std::unordered_set<std::string> listed_hosts;

    std::unordered_set<std::string> host_forms() const;
    QStringList read_lines(const QString &name) const;
    bool is_listed_host(const QString &url) const;
    bool is_listed_host(const QUrl &url) const;
};
