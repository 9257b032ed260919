#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// The four persistent stores and the names of their keys. Every object opened
// on one store shares its values with every other object on that store, so
// read sites simply open a fresh one when they need a value.
namespace stores {

inline const QString organisation = QStringLiteral("TarnelBrowser");

inline const QString settings = QStringLiteral("Settings");
inline const QString themes = QStringLiteral("Themes");
inline const QString bookmarks = QStringLiteral("Bookmarks");
inline const QString passwords = QStringLiteral("Passwords");

std::unique_ptr<QSettings> open(const QString &store_name);

}  // namespace stores

namespace keys {

inline const QString window_geometry = QStringLiteral("window_geometry");
inline const QString window_state = QStringLiteral("window_state");
inline const QString home_page = QStringLiteral("home_page");
inline const QString search_engine = QStringLiteral("search_engine");
inline const QString custom_search = QStringLiteral("custom_search");
inline const QString download_path = QStringLiteral("download_path");
inline const QString download_ask = QStringLiteral("download_ask");
inline const QString download_notifications = QStringLiteral("download_notifications");
inline const QString adblock = QStringLiteral("adblock");
inline const QString safe_browsing = QStringLiteral("safe_browsing");
inline const QString cookies_policy = QStringLiteral("cookies_policy");
inline const QString do_not_track = QStringLiteral("do_not_track");
inline const QString https_only = QStringLiteral("https_only");
inline const QString current_theme = QStringLiteral("current_theme");
inline const QString bookmark_list = QStringLiteral("bookmarks");
// The browser's own: whether a start restores the last session.
inline const QString restore_session = QStringLiteral("restore_session");
// The browser's own: sites whose logins the user never wants to save.
inline const QString password_never_save = QStringLiteral("password_never_save");
// The browser's own: the first start's offer to import from another browser
// was taken or dismissed.
inline const QString import_offer_dismissed = QStringLiteral("import_offer_dismissed");
// The browser's own: minutes a background tab goes unseen before it is
// frozen, and before it is put to sleep; 0 = never.
inline const QString tab_freeze_minutes = QStringLiteral("tab_freeze_minutes");
inline const QString tab_sleep_minutes = QStringLiteral("tab_sleep_minutes");
// The browser's own: whether tabs are put to sleep when the machine's
// available memory falls below `tab_sleep_below_mb` (default: a tenth of it).
inline const QString tab_sleep_under_pressure = QStringLiteral("tab_sleep_under_pressure");
inline const QString tab_sleep_below_mb = QStringLiteral("tab_sleep_below_mb");

}  // namespace keys
