/*
 * Connects a callback to a transfer's end or progress through whichever signals the Qt in use
 * offers. Both connections end with `context`, so the callback is not called after that object is
 * destroyed.
 */
#pragma once

#include "compat/download_item.h"

#include <QObject>
#include <utility>

// Calls done() once, when the transfer ends: completed, cancelled or broken off.
template <typename Done>
void on_download_finished(DownloadItem *item, const QObject *context, Done done)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QObject::connect(item, &DownloadItem::isFinishedChanged, context, [item, done = std::move(done)]() mutable {
        // The signal tells only that the flag changed, so its value is read here.
        if (item->isFinished())
            done();
    });
#else
    QObject::connect(item, &DownloadItem::finished, context, std::move(done));
#endif
}

// Calls progress(received, total) whenever either count changes.
template <typename Progress>
void on_download_progress(DownloadItem *item, const QObject *context, Progress progress)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    auto report = [item, progress = std::move(progress)]() mutable { progress(item->receivedBytes(), item->totalBytes()); };
    // The first connection gets a copy and the second the original, so a callback that keeps state
    // has it twice. Either signal reports both counts, read from the item.
    QObject::connect(item, &DownloadItem::receivedBytesChanged, context, report);
    QObject::connect(item, &DownloadItem::totalBytesChanged, context, std::move(report));
#else
    QObject::connect(item, &DownloadItem::downloadProgress, context, std::move(progress));
#endif
}
