/*
 * Compares the items in order, so the first match wins; an empty list also gives 0.
 */
#include "preferences/preselection.h"

int preselected_index(const QStringList &items, const QString &stored, Qt::CaseSensitivity sensitivity)
{
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).compare(stored, sensitivity) == 0)
            return i;
    }
    return 0;
}
