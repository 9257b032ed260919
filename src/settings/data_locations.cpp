/*
 * Works out the browser's folders from QStandardPaths on each call; paths are only composed here,
 * and no folder is created.
 */
#include "settings/data_locations.h"

#include <QDir>
#include <QStandardPaths>

QString app_data_folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString web_cache_folder()
{
    return QDir(app_data_folder()).filePath(QStringLiteral("TarnelBrowser/Cache"));
}

QString download_folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}
