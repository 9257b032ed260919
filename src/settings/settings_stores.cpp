/*
 * Opens a store by name as a QSettings object the caller owns.
 */
#include "settings/settings_stores.h"

namespace stores {

std::unique_ptr<QSettings> open(const QString &store_name)
{
    return std::make_unique<QSettings>(organisation, store_name);
}

}  // namespace stores
