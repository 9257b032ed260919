/*
 * Defines the logging category by which the stores' messages can be filtered.
 */
#include "stores/stores_log.h"

Q_LOGGING_CATEGORY(lcStores, "tarnel.stores")
