#pragma once

#include <QString>

#include <atomic>

// The protection and privacy preferences as the request filter, the cookie
// filter and the address bar read them. The engine asks from its own threads
// too, so the values are atomics, refreshed from the Settings store at start
// and whenever a preferences or privacy dialog is saved.
struct ProtectionSwitches
{
    enum class CookiePolicy { AllowAll, BlockThirdParty, BlockAll };

    std::atomic<bool> adblock{true};
    std::atomic<bool> safe_browsing{true};
    std::atomic<bool> do_not_track{false};
    std::atomic<bool> https_only{true};
    std::atomic<CookiePolicy> cookie_policy{CookiePolicy::AllowAll};
};

ProtectionSwitches &protection_switches();
void reload_protection_switches();

// "Block third-party cookies" and "Block all cookies"; anything else allows all.
ProtectionSwitches::CookiePolicy cookie_policy_named(const QString &name);
