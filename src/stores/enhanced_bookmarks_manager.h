#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>

class QSettings;

// The bookmark records, kept as one list under `bookmarks` in the
// "Bookmarks" store and read afresh by every operation. A record is a map of
// `url`, `title`, `folder`, `tags` and `time`; `url` is its identity.
// The store is opened at the first operation, not with the manager: a window
// makes its manager as it opens, and a large store takes seconds to read.
class EnhancedBookmarksManager
{
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit EnhancedBookmarksManager(Clock clock = &std::chrono::system_clock::now);
    ~EnhancedBookmarksManager();

    // Updates the first record of the address in place, or appends one.
    void add_bookmark(const QString &url, const QString &title, const QString &folder = QString(),
                      const QString &tags = QString());
    // Empty filters filter nothing; the tag filter compares untrimmed pieces.
    QVariantList get_bookmarks(const QString &folder = QString(), const QString &tag = QString()) const;
    QStringList get_folders() const;
    QStringList get_tags() const;
    // Removes every record of the address (as the Bookmarks window shows it).
    void remove_bookmark(const QString &url);
    // Writes the whole list, replacing `path` only once all of it is written.
    bool export_bookmarks(const QString &path, QString *error = nullptr) const;
    // Appends the file's records whose address is not stored yet. False, with
    // the store unchanged, for any file that is not a valid export. Records
    // whose address is not text are left out and counted in `skipped`.
    bool import_bookmarks(const QString &path, int *skipped = nullptr);
    // Appends the records whose address is neither stored nor earlier in
    // `records`, in one write; gives how many were appended. Safe on another
    // thread than the windows' (with a manager of its own).
    int add_new_records(const QVariantList &records);
    // Brings records made or changed on another machine in: each updates the
    // first record of its address in place (keeping members it does not
    // name) or is appended; every record of a `removed` address goes. One
    // write; safe on another thread (with a manager of its own).
    void apply_changes(const QList<QVariantMap> &changed, const QStringList &removed);

private:
    void store(const QVariantList &records);
    QSettings &settings() const;

    mutable std::unique_ptr<QSettings> opened;

    const Clock clock;
};
