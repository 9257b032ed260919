/*
 * Turns the browser's own stores into sync records and writes merged records back to them. Reading
 * gathers the wanted kinds into one list and gives up at the first store that fails; applying
 * sorts records by kind and hands them to the matching store. A fingerprint stamps the files
 * behind a group, so a change can be noticed without reading any record. Nothing is kept between
 * calls, as each opens the stores it needs.
 */
#include "sync/profile_records.h"

#include "browsing/session_store.h"
#include "settings/settings_stores.h"
#include "stores/enhanced_bookmarks_manager.h"
#include "stores/enhanced_history_manager.h"
#include "stores/enhanced_password_manager.h"
#include "stores/never_save_sites.h"
#include "sync/sync_record.h"

#include <QFile>
#include <QJsonArray>
#include <QSet>

#include <limits>

#include <sys/stat.h>

namespace {

// Member names inside a record's values, which end up in the sync files. The diff looks up "title"
// and "time" by the same spelling, so a change here has to be made there too.
const QString title = QStringLiteral("title");
const QString folder = QStringLiteral("folder");
const QString tags = QStringLiteral("tags");
const QString when = QStringLiteral("time");
const QString count = QStringLiteral("count");
const QString password = QStringLiteral("password");
const QString on = QStringLiteral("on");

QString text(const QVariantMap &record, const QString &member)
{
    return record.value(member).toString();
}

void read_bookmarks(std::vector<LocalRecord> &records)
{
    // Kind and address together name a record, so a second bookmark of the same address would be a
    // second record with the same name. The first in the list wins.
    QSet<QString> seen;
    for (const QVariant &entry : EnhancedBookmarksManager().get_bookmarks()) {
        const QVariantMap record = entry.toMap();
        const QString url = text(record, QStringLiteral("url"));
        if (seen.contains(url))
            continue;
        seen.insert(url);
        records.push_back({sync_kinds::bookmark, url,
                           QJsonObject{{title, text(record, title)},
                                       {folder, text(record, folder)},
                                       {tags, text(record, tags)},
                                       {when, text(record, when)}}});
    }
}

bool read_history(const QString &since, std::vector<LocalRecord> &records, QString *problem)
{
    EnhancedHistoryManager history;
    const auto visits = history.get_history(std::numeric_limits<int>::max());
    if (!visits) {
        *problem = QObject::tr("History cannot be read: %1").arg(history.last_error());
        return false;
    }
    // The list runs from the newest visit back, so the first time an address turns up is its
    // latest visit: with visits to a, b and a again, the older a is passed over.
    QSet<QString> seen;
    for (const HistoryVisit &visit : *visits) {
        // Times are compared as text, which needs both to be written in the same form. An empty
        // `since` cuts nothing off, as no text sorts before it.
        if (visit.visit_time < since)
            break;  // newest first
        if (seen.contains(visit.url))
            continue;
        seen.insert(visit.url);
        records.push_back({sync_kinds::visit, visit.url,
                           QJsonObject{{title, visit.title}, {when, visit.visit_time}, {count, visit.visit_count}}});
    }
    return true;
}

bool read_logins(std::vector<LocalRecord> &records, QString *problem)
{
    QString error;
    const auto logins = EnhancedPasswordManager().get_saved_logins(QString(), &error);
    if (!logins) {
        *problem = QObject::tr("Saved logins cannot be read: %1").arg(error);
        return false;
    }
    for (const SavedLogin &login : *logins) {
        // A login that does not open still goes into the list, marked unreadable. Left out, it
        // would look deleted to local_changes, which would then stamp a deletion for it; marked,
        // it is neither sent nor missed.
        LocalRecord record{sync_kinds::login, synced_login_key(login.url, login.username),
                           QJsonObject{{password, login.password}}};
        // A password that does not open reads as empty.
        record.unreadable = login.password.isEmpty();
        records.push_back(record);
    }
    for (const QString &site : never_save_sites())
        records.push_back({sync_kinds::never_save, site, QJsonObject{{on, true}}});
    return true;
}

bool read_tabs(std::vector<LocalRecord> &records, QString *problem)
{
    const auto windows = SessionStore(session_file_path()).read(problem);
    if (!windows)
        return false;
    // All windows are flattened into one list of [address, title] pairs, held by a single record
    // with an empty key. With no tabs open the record is still made, with an empty list, so that
    // the earlier tabs are replaced.
    QJsonArray tabs;
    for (const WindowState &window : *windows) {
        for (const TabState &tab : window.tabs) {
            if (!tab.url.isEmpty())
                tabs.append(QJsonArray{tab.url.toString(), tab.title});
        }
    }
    records.push_back({sync_kinds::tabs, QString(), QJsonObject{{QStringLiteral("tabs"), tabs}}});
    return true;
}

// Undoes synced_login_key by cutting at the first line break: "site\nann" gives "site" and "ann".
// The key must hold that break.
std::pair<QString, QString> login_parts(const QString &key)
{
    const int cut = key.indexOf(QLatin1Char('\n'));
    return {key.left(cut), key.mid(cut + 1)};
}

// Stores are rewritten whole (a new file each time) or changed in place:
// the file's identity, its time to the nanosecond and its size tell either.
QByteArray file_stamps(const QStringList &paths)
{
    QByteArray stamps;
    for (const QString &path : paths) {
        struct stat status;
        if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
            // A file that cannot be looked up gets a mark of its own, so its appearing or
            // vanishing changes the fingerprint as well.
            stamps += "-;";
            continue;
        }
        stamps += QByteArray::number(quint64(status.st_ino)) + ':' + QByteArray::number(qint64(status.st_mtim.tv_sec))
                  + '.' + QByteArray::number(qint64(status.st_mtim.tv_nsec)) + ':'
                  + QByteArray::number(qint64(status.st_size)) + ';';
    }
    return stamps;
}

QString store_file(const QString &store)
{
    return stores::open(store)->fileName();
}

}  // namespace

QByteArray ProfileRecords::fingerprint(Group group) const
{
    switch (group) {
    case Group::bookmarks:
        return file_stamps({store_file(stores::bookmarks)});
    case Group::history: {
        const QString db = default_database_path();
        // SQLite in write-ahead mode puts new commits in the -wal file first, so the main file
        // alone could look unchanged after a visit.
        return file_stamps({db, db + QStringLiteral("-wal")});
    }
    case Group::logins:
        // Any other write to the settings store changes this stamp too: a new fingerprint means
        // the logins may have changed, not that they have.
        return file_stamps({store_file(stores::passwords), store_file(stores::settings)});
    case Group::tabs:
        return file_stamps({session_file_path()});
    }
    return {};
}

QString synced_login_key(const QString &url, const QString &username)
{
    return url + QLatin1Char('\n') + username;
}

// Gives the whole list or nothing. A partial list must not get through, because local_changes
// takes a record that is in its base but not here for one the user deleted.
std::optional<std::vector<LocalRecord>> ProfileRecords::read(const SyncKinds &kinds, QString *problem)
{
    std::vector<LocalRecord> records;
    if (kinds.bookmarks)
        read_bookmarks(records);
    if (kinds.history && !read_history(kinds.history_since, records, problem))
        return std::nullopt;
    if (kinds.logins && !read_logins(records, problem))
        return std::nullopt;
    if (kinds.tabs && !read_tabs(records, problem))
        return std::nullopt;
    return records;
}

// Logins and never-save sites are written as they come up, while bookmarks and visits are
// collected and written in one go at the end. Open tabs match no branch and are passed over. A
// login that cannot be saved ends the call with the earlier logins already written and the
// collected changes not.
bool ProfileRecords::apply(const std::vector<LocalRecord> &upserts, const std::vector<LocalRecord> &removals,
                           QString *problem)
{
    QList<QVariantMap> bookmarks;
    QStringList gone_bookmarks, gone_visits;
    std::vector<HistoryVisit> visits;
    EnhancedPasswordManager passwords;
    for (const LocalRecord &record : upserts) {
        const QJsonObject &v = record.values;
        if (record.kind == sync_kinds::bookmark) {
            QVariantMap bookmark = v.toVariantMap();
            bookmark.insert(QStringLiteral("url"), record.key);
            bookmarks.append(bookmark);
        } else if (record.kind == sync_kinds::visit) {
            visits.push_back({record.key, v.value(title).toString(), v.value(when).toString(), v.value(count).toInt()});
        } else if (record.kind == sync_kinds::login) {
            const auto [url, username] = login_parts(record.key);
            if (!passwords.save_password(url, username, v.value(password).toString(), problem))
                return false;
        } else if (record.kind == sync_kinds::never_save) {
            add_never_save_site(record.key);
        }
    }
    for (const LocalRecord &record : removals) {
        if (record.kind == sync_kinds::bookmark) {
            gone_bookmarks.append(record.key);
        } else if (record.kind == sync_kinds::visit) {
            gone_visits.append(record.key);
        } else if (record.kind == sync_kinds::login) {
            const auto [url, username] = login_parts(record.key);
            passwords.delete_password(url, username);
        } else if (record.kind == sync_kinds::never_save) {
            remove_never_save_site(record.key);
        }
    }
    if (!bookmarks.isEmpty() || !gone_bookmarks.isEmpty())
        EnhancedBookmarksManager().apply_changes(bookmarks, gone_bookmarks);
    if (visits.empty() && gone_visits.isEmpty())
        return true;
    EnhancedHistoryManager history;
    // Removals are tried only after the merge has worked, and an empty list is not passed to the
    // history at all.
    if ((!visits.empty() && !history.merge_visits(visits, [](int) { return true; }))
        || (!gone_visits.isEmpty() && !history.remove_visits(gone_visits))) {
        *problem = QObject::tr("History cannot be written: %1").arg(history.last_error());
        return false;
    }
    return true;
}
