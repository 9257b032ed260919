/*
 * Defines the logging category that the sync code writes its messages to.
 */
#include "sync/sync_log.h"

Q_LOGGING_CATEGORY(lcSync, "tarnel.sync")
