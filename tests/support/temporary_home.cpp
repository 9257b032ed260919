/*
 * Creates a unique temporary folder, then sets HOME and the XDG variables to folders made inside
 * it. It must be constructed before anything reads those variables, and the QTemporaryDir member
 * removes the folder when the object is destroyed.
 */
#include "support/temporary_home.h"

#include <QDir>

#include <cstdlib>

namespace testsupport {

TemporaryHome::TemporaryHome()
    : dir(QDir::temp().filePath(QStringLiteral("tarnel-test-XXXXXX")))
{
    // Going on would leave the variables pointing at the real user's folders, so the process ends
    // here.
    if (!dir.isValid())
        qFatal("cannot create a temporary home: %s", qPrintable(dir.errorString()));
    const QString home = dir.path();
    const auto set = [&home](const char *name, const QString &sub) {
        // An empty `sub` means the home itself.
        const QString path = sub.isEmpty() ? home : QDir(home).filePath(sub);
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    };
    set("HOME", QString());
    set("XDG_CONFIG_HOME", QStringLiteral(".config"));
    set("XDG_DATA_HOME", QStringLiteral(".local/share"));
    set("XDG_CACHE_HOME", QStringLiteral(".cache"));
    set("XDG_STATE_HOME", QStringLiteral(".local/state"));
    set("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
    // Qt refuses a runtime folder that others may read.
    QFile::setPermissions(QDir(home).filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString TemporaryHome::path() const
{
    return dir.path();
}

}  // namespace testsupport
