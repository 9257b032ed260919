#pragma once

// The engine's transfer object changed its name with Qt 6; the code names it
// DownloadItem.
#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QWebEngineDownloadRequest>
using DownloadItem = QWebEngineDownloadRequest;
#else
#include <QWebEngineDownloadItem>
using DownloadItem = QWebEngineDownloadItem;
#endif
