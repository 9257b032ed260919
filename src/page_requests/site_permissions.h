#pragma once

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QSettings;

// One decision the user made about what a site may do.
struct SiteDecision
{
    QString origin;
    QString permission;
    bool allowed = false;
};

// What the user chose to remember about sites' requests, per origin and
// permission. Ordinary windows keep it in the Settings store's group
// "site_permissions"; private windows keep it in memory only.
class SitePermissions
{
public:
    static std::unique_ptr<SitePermissions> on_disk();
    static std::unique_ptr<SitePermissions> in_memory();
    ~SitePermissions();

    std::optional<bool> decision(const QString &origin, const QString &permission) const;
    void remember(const QString &origin, const QString &permission, bool allowed);
    void forget(const QString &origin, const QString &permission);
    // Sorted by site, then permission; only those of `origin` when given.
    std::vector<SiteDecision> all(const QString &origin = QString()) const;

private:
    explicit SitePermissions(std::unique_ptr<QSettings> settings);
    std::vector<SiteDecision> stored() const;

    const std::unique_ptr<QSettings> settings;
    std::map<std::pair<QString, QString>, bool> memory;
};
