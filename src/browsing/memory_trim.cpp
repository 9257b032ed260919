/*
 * Asks glibc to release its free heap memory; without glibc it does nothing.
 */
#include "browsing/memory_trim.h"

#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void give_back_freed_memory()
{
#if defined(__GLIBC__)
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
#endif
}
