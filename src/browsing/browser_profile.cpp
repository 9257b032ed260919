/*
 * Holds one shared profile in a file-level pointer, cleared on closing so that a later request
 * makes a new one.
 */
#include "browsing/browser_profile.h"

#include <QString>
#include <QWebEngineProfile>

namespace {

QWebEngineProfile *profile = nullptr;

}  // namespace

QWebEngineProfile *browser_profile()
{
    if (!profile)
        profile = new QWebEngineProfile(QStringLiteral("Tarnel"));
    return profile;
}

void close_browser_profile()
{
    delete profile;
    profile = nullptr;
}
