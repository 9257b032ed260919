#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace testsupport {

// A second, plain connection to an SQLite file, as another window or
// program has.
class RawConnection
{
public:
    explicit RawConnection(const QString &path);
    ~RawConnection();
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    // Warns when the statement fails.
    QSqlQuery exec(const QString &statement) const;
    bool succeeds(const QString &statement) const;
    // The `index`th column (the first by default) of every row the statement gives.
    QStringList column(const QString &statement, int index = 0) const;
    // Connections must be gone before the name is removed.
    void close();

private:
    const QString name;
};

}  // namespace testsupport
