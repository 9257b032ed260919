#pragma once

#include <QString>
#include <QStringList>

// The item a combo box starts on: the one matching the stored value, or the
// first item when none does.
int preselected_index(const QStringList &items, const QString &stored, Qt::CaseSensitivity sensitivity);
