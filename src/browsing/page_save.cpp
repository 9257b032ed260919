#include "browsing/page_save.h"

#include <QFile>
#include <QLoggingCategory>
#include <QWebEnginePage>
#include <QWebEngineProfile>

Q_LOGGING_CATEGORY(lcPageSave, "tarnel.browsing.save")

QWebEngineDownloadItem::SavePageFormat save_format_for(const QString &path)
{
    return path.endsWith(QLatin1String(".mht")) ? QWebEngineDownloadItem::MimeHtmlSaveFormat
                                                 : QWebEngineDownloadItem::SingleHtmlSaveFormat;
}

void save_page_to(QWebEnginePage *page, const QString &path)
{
    QWebEngineProfile *profile = page->profile();
    auto connection = std::make_shared<QMetaObject::Connection>();
    // The engine announces the save as a download of this page, already on
    // its way, and gives a name without an extension ".html" when it writes.
    *connection = QObject::connect(profile, &QWebEngineProfile::downloadRequested, page,
                                   [page, path, connection](QWebEngineDownloadItem *item) {
        if (!item->isSavePageDownload() || item->page() != page)
            return;
        QObject::disconnect(*connection);
        QObject::connect(item, &QWebEngineDownloadItem::finished, item, [item, path] {
            const QString written = path + QStringLiteral(".html");
            if (item->state() != QWebEngineDownloadItem::DownloadCompleted || QFile::exists(path)
                || !QFile::exists(written))
                return;
            if (!QFile::rename(written, path))
                qCWarning(lcPageSave) << "cannot move the saved page from" << written << "to" << path;
        });
    });
    page->save(path, save_format_for(path));
}
