/*
 * Copies a SQLite database and its write-ahead log to a temporary folder and opens the copy under
 * a connection name of its own. open() must succeed before database() gives a usable connection.
 * On destruction the connection is closed and unregistered first, then the temporary folder goes
 * with its files.
 */
#include "importing/database_copy.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

namespace {

QString unique_connection_name()
{
    // Connection names are shared by the whole process, and adding one that exists replaces the
    // older connection. The atomic counter keeps them distinct across threads.
    static QAtomicInt counter;
    return QStringLiteral("tarnel-import-%1").arg(counter.fetchAndAddRelaxed(1));
}

}  // namespace

DatabaseCopy::DatabaseCopy(QString source)
    : source(std::move(source))
    , connection_name(unique_connection_name())
{
}

DatabaseCopy::~DatabaseCopy()
{
    // The handle is a temporary that is gone before removeDatabase(), which needs the connection
    // to be out of use; callers must have dropped their handles and queries too. Passing false
    // avoids opening the connection just to close it.
    QSqlDatabase::database(connection_name, false).close();
    QSqlDatabase::removeDatabase(connection_name);
}

bool DatabaseCopy::open(QString *problem)
{
    const QString name = QFileInfo(source).fileName();
    const QString copy = QDir(folder.path()).filePath(name);
    if (!folder.isValid() || !QFile::copy(source, copy)) {
        *problem = QStringLiteral("%1 could not be read.").arg(QDir::toNativeSeparators(source));
        return false;
    }
    // Recent changes of a database in write-ahead mode are still in its log.
    const QString log = source + QStringLiteral("-wal");
    // SQLite finds the log by the database's name plus "-wal", so the copy has to keep that
    // pairing.
    if (QFile::exists(log) && !QFile::copy(log, copy + QStringLiteral("-wal"))) {
        *problem = QStringLiteral("%1 could not be read.").arg(QDir::toNativeSeparators(log));
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_name);
    db.setDatabaseName(copy);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
        *problem = QStringLiteral("%1 could not be opened: %2")
                       .arg(QDir::toNativeSeparators(source), db.lastError().text());
        return false;
    }
    return true;
}

QSqlDatabase DatabaseCopy::database() const
{
    return QSqlDatabase::database(connection_name, false);
}
