/*
 * Hands a profile's folder to the reader for its browser family and returns that reader's answer
 * unchanged. Every family other than Firefox goes to the Chromium reader, so a new family needs a
 * branch in both functions.
 */
#include "importing/profile_reading.h"

std::optional<ProfileContents> count_profile(const BrowserProfile &profile, QString *problem)
{
    return profile.family == BrowserProfile::Family::firefox ? count_firefox_profile(profile.folder, problem)
                                                             : count_chromium_profile(profile.folder, problem);
}

std::optional<ImportedData> read_profile(const BrowserProfile &profile, ImportKinds kinds, QString *problem)
{
    return profile.family == BrowserProfile::Family::firefox ? read_firefox_profile(profile.folder, kinds, problem)
                                                             : read_chromium_profile(profile.folder, kinds, problem);
}
