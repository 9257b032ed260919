/*
 * Defines the logging category for the import code's messages.
 */
#include "importing/importing_log.h"

Q_LOGGING_CATEGORY(lcImporting, "tarnel.importing")
