#pragma once

#include <QString>

#include <vector>

// A profile of another browser found on this machine.
struct BrowserProfile
{
    enum class Family { firefox, chromium };
    Family family;
    QString browser;  // "Firefox", "Google Chrome", ...
    QString name;     // the profile's own name
    QString folder;   // holding places.sqlite, or Bookmarks and History

    QString label() const { return browser + QStringLiteral(" — ") + name; }
};

// The profiles under `home`: Firefox-family ones from their profiles.ini,
// Chromium-family ones from their "Local State" or their profile folders.
// Only profiles that hold something to import are listed.
std::vector<BrowserProfile> find_browser_profiles(const QString &home);
