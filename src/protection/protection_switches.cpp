/*
 * Keeps one process-wide set of switches and copies the stored preferences into it on each reload.
 * Until the first reload the struct's initial values hold, and they equal the fallbacks used here
 * for missing keys.
 */
#include "protection/protection_switches.h"

#include "settings/settings_stores.h"

ProtectionSwitches &protection_switches()
{
    static ProtectionSwitches switches;
    return switches;
}

ProtectionSwitches::CookiePolicy cookie_policy_named(const QString &name)
{
    // The comparison is exact, including case.
    if (name == QLatin1String("Block third-party cookies"))
        return ProtectionSwitches::CookiePolicy::BlockThirdParty;
    if (name == QLatin1String("Block all cookies"))
        return ProtectionSwitches::CookiePolicy::BlockAll;
    return ProtectionSwitches::CookiePolicy::AllowAll;
}

void reload_protection_switches()
{
    const auto stored = stores::open(stores::settings);
    ProtectionSwitches &switches = protection_switches();
    // Each value is stored on its own, so another thread may briefly see new and old ones mixed.
    switches.adblock = stored->value(keys::adblock, true).toBool();
    switches.safe_browsing = stored->value(keys::safe_browsing, true).toBool();
    switches.do_not_track = stored->value(keys::do_not_track, false).toBool();
    switches.https_only = stored->value(keys::https_only, true).toBool();
    switches.cookie_policy =
        cookie_policy_named(stored->value(keys::cookies_policy, QStringLiteral("Allow all cookies")).toString());
}
