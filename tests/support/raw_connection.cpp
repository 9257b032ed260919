/*
 * Opens a separately named SQLite connection for raw statements, looked up by name on each call
 * and removed with the object.
 */
#include "support/raw_connection.h"

#include <QDebug>
#include <QSqlDatabase>

namespace testsupport {

// The object's address makes the name unique among live objects.
RawConnection::RawConnection(const QString &path)
    : name(QStringLiteral("raw-%1").arg(quintptr(this)))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.open();
}

RawConnection::~RawConnection()
{
    close();
    QSqlDatabase::removeDatabase(name);
}

QSqlQuery RawConnection::exec(const QString &statement) const
{
    // Looking up a closed connection opens it again, so statements still work after close().
    QSqlQuery query(QSqlDatabase::database(name));
    if (!query.exec(statement))
        qWarning() << "raw statement failed:" << statement;
    return query;
}

bool RawConnection::succeeds(const QString &statement) const
{
    return QSqlQuery(QSqlDatabase::database(name)).exec(statement);
}

QStringList RawConnection::column(const QString &statement, int index) const
{
    QSqlQuery query = exec(statement);
    QStringList values;
    while (query.next())
        values << query.value(index).toString();
    return values;
}

void RawConnection::close()
{
    // With false, the lookup does not open the connection just to close it.
    QSqlDatabase::database(name, false).close();
}

}  // namespace testsupport
