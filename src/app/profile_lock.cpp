/*
 * Guards the profile folder with a lock file that is tried once, without waiting. take() makes
 * sure the folder exists, tries the lock and turns a failure into a reason for the user. The lock
 * is held as long as the object lives, since QLockFile releases it in its destructor.
 */
#include "app/profile_lock.h"

#include "settings/data_locations.h"

#include <QDir>

ProfileLock::ProfileLock()
    : lock(QDir(app_data_folder()).filePath(QStringLiteral("profile.lock")))
{
    // Only a lock whose browser has ended is stale, however old it is.
    lock.setStaleLockTime(0);
}

bool ProfileLock::take(QString *problem)
{
    // On a first start the folder may not exist yet, and the lock file could not be created in it.
    QDir().mkpath(app_data_folder());
    if (lock.tryLock(0))
        return true;
    switch (lock.error()) {
    case QLockFile::LockFailedError: {
        qint64 pid = 0;
        QString host;
        QString application;
        lock.getLockInfo(&pid, &host, &application);
        *problem = QStringLiteral("another Tarnel Browser (process %1) is using this profile").arg(pid);
        break;
    }
    case QLockFile::PermissionError:
        *problem = QStringLiteral("the profile's lock file cannot be written in %1").arg(app_data_folder());
        break;
    default:
        *problem = QStringLiteral("the profile's lock file cannot be used");
        break;
    }
    return false;
}
