#pragma once

#include "importing/browser_profiles.h"
#include "importing/imported_data.h"

#include <optional>

struct ImportKinds
{
    bool bookmarks = true;
    bool history = true;
};

// What a profile holds: bookmarks, and addresses in its history.
struct ProfileContents
{
    int bookmarks = 0;
    int history = 0;
};

// Both read copies of the profile's databases and never change the profile.
// None, with the reason, for a profile whose files are damaged or foreign.
std::optional<ProfileContents> count_profile(const BrowserProfile &profile, QString *problem);
std::optional<ImportedData> read_profile(const BrowserProfile &profile, ImportKinds kinds, QString *problem);

// The family's own readers, for the two above.
std::optional<ProfileContents> count_firefox_profile(const QString &folder, QString *problem);
std::optional<ImportedData> read_firefox_profile(const QString &folder, ImportKinds kinds, QString *problem);
std::optional<ProfileContents> count_chromium_profile(const QString &folder, QString *problem);
std::optional<ImportedData> read_chromium_profile(const QString &folder, ImportKinds kinds, QString *problem);
