/*
 * Keeps allow and block decisions under a pair of origin and permission, either in QSettings or in
 * a map. Which of the two is settled at construction: a null settings pointer means memory, and
 * every access tests for it. Both give the same answers and the same order, so callers need not
 * know which they have.
 */
#include "page_requests/site_permissions.h"

#include "settings/settings_stores.h"

#include <QSettings>
#include <QUrl>

#include <algorithm>
#include <tuple>

namespace {

const QString group = QStringLiteral("site_permissions");

// An origin holds ':' and '/', which the settings would read as groups.
QString origin_key(const QString &origin)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(origin));
}

QString stored_key(const QString &origin, const QString &permission)
{
    return group + QLatin1Char('/') + origin_key(origin) + QLatin1Char('/') + permission;
}

const QString allow = QStringLiteral("allow");
const QString block = QStringLiteral("block");

}  // namespace

SitePermissions::SitePermissions(std::unique_ptr<QSettings> settings)
    : settings(std::move(settings))
{
}

// Defined here, where QSettings is a complete type that the unique_ptr can delete.
SitePermissions::~SitePermissions() = default;

std::unique_ptr<SitePermissions> SitePermissions::on_disk()
{
    // The constructor is private, out of reach of std::make_unique.
    return std::unique_ptr<SitePermissions>(new SitePermissions(stores::open(stores::settings)));
}

std::unique_ptr<SitePermissions> SitePermissions::in_memory()
{
    return std::unique_ptr<SitePermissions>(new SitePermissions(nullptr));
}

// Empty means nothing is remembered, which differs from false, a remembered block.
std::optional<bool> SitePermissions::decision(const QString &origin, const QString &permission) const
{
    if (!settings) {
        const auto found = memory.find({origin, permission});
        return found == memory.end() ? std::nullopt : std::optional<bool>(found->second);
    }
    const QString value = settings->value(stored_key(origin, permission)).toString();
    if (value == allow)
        return true;
    if (value == block)
        return false;
    // A missing key and an unknown word both count as undecided.
    return std::nullopt;
}

void SitePermissions::remember(const QString &origin, const QString &permission, bool allowed)
{
    if (settings)
        settings->setValue(stored_key(origin, permission), allowed ? allow : block);
    else
        memory[{origin, permission}] = allowed;
}

void SitePermissions::forget(const QString &origin, const QString &permission)
{
    if (settings)
        settings->remove(stored_key(origin, permission));
    else
        memory.erase({origin, permission});
}

std::vector<SiteDecision> SitePermissions::all(const QString &origin) const
{
    std::vector<SiteDecision> decisions;
    if (settings) {
        decisions = stored();
    } else {
        // The map is ordered by origin, then permission, so this needs no sorting.
        for (const auto &[key, allowed] : memory)
            decisions.push_back({key.first, key.second, allowed});
    }
    // An empty origin keeps the decisions of all sites.
    if (!origin.isEmpty())
        decisions.erase(std::remove_if(decisions.begin(), decisions.end(),
                                       [&](const SiteDecision &d) { return d.origin != origin; }),
                        decisions.end());
    return decisions;
}

std::vector<SiteDecision> SitePermissions::stored() const
{
    std::vector<SiteDecision> decisions;
    // Each beginGroup needs its endGroup, or later lookups through the same settings would start
    // from the wrong group.
    settings->beginGroup(group);
    for (const QString &site : settings->childGroups()) {
        settings->beginGroup(site);
        // Undoes origin_key, so callers get the origin as it was given.
        const QString origin = QUrl::fromPercentEncoding(site.toLatin1());
        for (const QString &permission : settings->childKeys()) {
            const QString value = settings->value(permission).toString();
            // Skips values that decision() would not recognise either.
            if (value == allow || value == block)
                decisions.push_back({origin, permission, value == allow});
        }
        settings->endGroup();
    }
    settings->endGroup();
    // Encoded group names need not sort as the origins do, so the order is made after decoding.
    std::sort(decisions.begin(), decisions.end(), [](const SiteDecision &a, const SiteDecision &b) {
        return std::tie(a.origin, a.permission) < std::tie(b.origin, b.permission);
    });
    return decisions;
}
