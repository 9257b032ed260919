/*
 * Looks for profiles of other browsers in a fixed list of folders under the home folder. The
 * Firefox family is read through profiles.ini, the Chromium family by listing subfolders and
 * taking display names from "Local State". Both helpers append to the same vector, so
 * Firefox-family profiles come first, each family in table order. A browser folder that is missing
 * or unreadable adds nothing and reports no error.
 */
#include "importing/browser_profiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

namespace {

struct Place
{
    const char *browser;
    const char *folder;  // under the home folder
};

// A browser is listed once for each place it may keep its profiles, here the plain, snap and
// Flatpak folders of Firefox.
const Place firefox_places[] = {
    {"Firefox", ".mozilla/firefox"},
    {"Firefox", "snap/firefox/common/.mozilla/firefox"},
    {"Firefox", ".var/app/org.mozilla.firefox/.mozilla/firefox"},
    {"LibreWolf", ".librewolf"},
    {"Waterfox", ".waterfox"},
};

const Place chromium_places[] = {
    {"Chromium", ".config/chromium"},
    {"Google Chrome", ".config/google-chrome"},
    {"Brave", ".config/BraveSoftware/Brave-Browser"},
    {"Microsoft Edge", ".config/microsoft-edge"},
    {"Vivaldi", ".config/vivaldi"},
};

// profiles.ini's sections, read by hand: a value is text as it stands,
// commas and quotes included.
QMap<QString, QMap<QString, QString>> ini_sections(const QString &path)
{
    QMap<QString, QMap<QString, QString>> sections;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return sections;
    QString section;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
        } else if (const int equals = line.indexOf(QLatin1Char('=')); equals > 0 && !section.isEmpty()) {
            // The first "=" splits the line, so "Path=a=b" gives the value "a=b". Lines ahead of
            // the first section are dropped, and a repeated key keeps its last value.
            sections[section][line.left(equals).trimmed()] = line.mid(equals + 1).trimmed();
        }
    }
    return sections;
}

void add_firefox_profiles(const QDir &base, const char *browser, std::vector<BrowserProfile> &found)
{
    const auto sections = ini_sections(base.filePath(QStringLiteral("profiles.ini")));
    // The map is sorted by section name as text, so Profile10 comes before Profile2.
    for (auto section = sections.begin(); section != sections.end(); ++section) {
        if (!section.key().startsWith(QLatin1String("Profile")) || !section->contains(QStringLiteral("Path")))
            continue;
        const QString path = section->value(QStringLiteral("Path"));
        // Only the value "0" makes Path absolute; with the key absent it is taken from the folder
        // holding profiles.ini, so "Profiles/x" becomes base/Profiles/x.
        const QString folder = section->value(QStringLiteral("IsRelative")) == QLatin1String("0")
                                   ? path
                                   : base.filePath(path);
        // profiles.ini can name a profile whose folder is gone or was never used; without
        // places.sqlite there is nothing to import.
        if (!QFile::exists(QDir(folder).filePath(QStringLiteral("places.sqlite"))))
            continue;
        const QString name = section->value(QStringLiteral("Name"), path);
        found.push_back({BrowserProfile::Family::firefox, QLatin1String(browser), name, QDir::cleanPath(folder)});
    }
}

bool holds_chromium_data(const QDir &folder)
{
    // One of the two files is enough, since the Chromium reader takes a missing one as empty.
    return folder.exists(QStringLiteral("Bookmarks")) || folder.exists(QStringLiteral("History"));
}

void add_chromium_profiles(const QDir &base, const char *browser, std::vector<BrowserProfile> &found)
{
    // "Local State" names the profiles as the browser shows them.
    QFile state(base.filePath(QStringLiteral("Local State")));
    // Stays empty when "Local State" is missing, is not JSON or lacks one of the nested keys, as a
    // missing value converts to an empty object. The profiles are then still listed, under their
    // folder names.
    QJsonObject names;
    if (state.open(QIODevice::ReadOnly))
        names = QJsonDocument::fromJson(state.readAll())
                    .object()
                    .value(QStringLiteral("profile"))
                    .toObject()
                    .value(QStringLiteral("info_cache"))
                    .toObject();
    const QStringList folders =
        base.entryList({QStringLiteral("Default"), QStringLiteral("Profile *")}, QDir::Dirs, QDir::Name);
    for (const QString &folder : folders) {
        const QDir profile(base.filePath(folder));
        if (!holds_chromium_data(profile))
            continue;
        // The cache is keyed by folder name: "Profile 1" with the name "Work" is listed as "Work",
        // and without an entry as "Profile 1".
        const QString name = names.value(folder).toObject().value(QStringLiteral("name")).toString(folder);
        found.push_back({BrowserProfile::Family::chromium, QLatin1String(browser), name, profile.path()});
    }
}

}  // namespace

std::vector<BrowserProfile> find_browser_profiles(const QString &home)
{
    std::vector<BrowserProfile> found;
    const QDir home_folder(home);
    for (const Place &place : firefox_places)
        add_firefox_profiles(QDir(home_folder.filePath(QLatin1String(place.folder))), place.browser, found);
    for (const Place &place : chromium_places)
        add_chromium_profiles(QDir(home_folder.filePath(QLatin1String(place.folder))), place.browser, found);
    return found;
}
