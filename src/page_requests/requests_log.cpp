/*
 * Defines the logging category for page requests, which the pop-up blocker writes to.
 */
#include "page_requests/requests_log.h"

Q_LOGGING_CATEGORY(lcRequests, "tarnel.requests")
