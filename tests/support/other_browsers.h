#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Profiles of other browsers, written as those browsers write them: the
// real file names, tables, columns, JSON members and time units.
namespace testsupport {

struct OtherBookmark
{
    QString url;
    QString title;
    QStringList folders;  // below the toolbar or bookmark bar
    QStringList tags;     // Firefox only
    qint64 added = 0;     // seconds since 1970
};

struct OtherVisit
{
    QString url;
    QString title;
    std::vector<qint64> times;  // seconds since 1970, one per visit
};

struct OtherProfile
{
    std::vector<OtherBookmark> bookmarks;
    std::vector<OtherVisit> visits;
};

// ~/.mozilla/firefox/profiles.ini naming the profile `name`, and its
// places.sqlite. Gives the file's path.
QString write_firefox_profile(const QString &home, const QString &name, const OtherProfile &profile);
// ~/.config/chromium/Local State naming the profile `name`, and its folder
// "Default" with Bookmarks and History. Gives the profile folder.
QString write_chromium_profile(const QString &home, const QString &name, const OtherProfile &profile);

}  // namespace testsupport
