#pragma once

#include "importing/imported_data.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

class QSqlQuery;

// Runs `statement` on another program's database and hands over each row.
// False, with the reason naming `file`, when the statement fails: a damaged
// file, or one that is not what it was taken for.
bool each_row(const QSqlDatabase &db, const QString &file, const QString &statement,
              const std::function<void(const QSqlQuery &row)> &take, QString *problem);

// Takes rows of address, title, visit count and latest visit (in the
// browser's own unit, turned into a time by `time`) into `data`.
std::function<void(const QSqlQuery &row)> visit_rows_into(ImportedData &data, QDateTime (*time)(qint64));
