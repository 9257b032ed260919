#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

// Another program's SQLite file, read from a copy: the program may be
// running and hold the file locked, and nothing of it may ever change. The
// copy is opened read-only and removed with this object. Use it on one
// thread only, as every Qt database connection.
class DatabaseCopy
{
public:
    explicit DatabaseCopy(QString source);
    ~DatabaseCopy();
    DatabaseCopy(const DatabaseCopy &) = delete;
    DatabaseCopy &operator=(const DatabaseCopy &) = delete;

    // False, with the reason, when the file cannot be copied or opened.
    bool open(QString *problem);
    QSqlDatabase database() const;

private:
    const QString source;
    const QString connection_name;
    QTemporaryDir folder;
};
