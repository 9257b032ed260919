#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include "compat/download_item.h"

#include <memory>

class QProgressBar;
class QTreeWidgetItem;

// The record of one listed download.
struct DownloadInfo
{
    QString path;
    QString url;
    QDateTime started_at;
    qint64 received = 0;
    qint64 total = 0;
    bool finished = false;
    bool paused = false;
    bool canceled = false;
    QDateTime last_update;
    qint64 last_received = 0;
    double speed = 0;
    // Where the finished download's average speed counts from: its start,
    // or the moment it was last resumed.
    QDateTime rate_from;
    qint64 received_at_rate_from = 0;
};
Q_DECLARE_METATYPE(DownloadInfo)

// Neither ended nor canceled: the transfer may still write.
inline bool is_running(const DownloadInfo &info)
{
    return !info.finished && !info.canceled;
}

// One entry of a download list: its record, its row while it is listed, and
// the engine's transfer, which Pause, Resume and Cancel act on. The intake
// keeps the entry for as long as the transfer runs, listed or not.
struct DownloadEntry
{
    DownloadInfo download_info;
    QTreeWidgetItem *row = nullptr;
    QProgressBar *progress = nullptr;
    QPointer<DownloadItem> transfer;
};

using DownloadEntryPtr = std::shared_ptr<DownloadEntry>;
Q_DECLARE_METATYPE(DownloadEntryPtr)
