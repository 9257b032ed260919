#include "browsing/page_save.h"

#include "compat/download_signals.h"
#include "downloads/download_rules.h"

#include <QFile>
#include <QUrl>
#include <QLoggingCategory>
#include <QWebEnginePage>
#include <QWebEngineProfile>

Q_LOGGING_CATEGORY(lcPageSave, "tarnel.browsing.save")

namespace {

// Well under the 255 bytes most file systems allow, in any script.
constexpr int longest_title = 80;

}  // namespace

QString page_file_name(const QString &title, const QUrl &url)
{
    QString name = title.simplified();
    // A slash in a title is part of its words, not a folder.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QLatin1Char('\\'), QLatin1Char('-'));
    name = name.left(longest_title).trimmed();
    if (name.isEmpty() || name.count(QLatin1Char('.')) == name.size())
        name = url.host().isEmpty() ? QStringLiteral("page") : url.host();
    return safe_file_name(name) + QStringLiteral(".html");
}

DownloadItem::SavePageFormat save_format_for(const QString &path)
{
    return path.endsWith(QLatin1String(".mht")) ? DownloadItem::MimeHtmlSaveFormat
                                                 : DownloadItem::SingleHtmlSaveFormat;
}

void save_page_to(QWebEnginePage *page, const QString &path)
{
    QWebEngineProfile *profile = page->profile();
    auto connection = std::make_shared<QMetaObject::Connection>();
    // The engine announces the save as a download of this page, already on
    // its way, and gives a name without an extension ".html" when it writes.
    *connection = QObject::connect(profile, &QWebEngineProfile::downloadRequested, page,
                                   [page, path, connection](DownloadItem *item) {
        if (!item->isSavePageDownload() || item->page() != page)
            return;
        QObject::disconnect(*connection);
        on_download_finished(item, item, [item, path] {
            const QString written = path + QStringLiteral(".html");
            if (item->state() != DownloadItem::DownloadCompleted || QFile::exists(path)
                || !QFile::exists(written))
                return;
            if (!QFile::rename(written, path))
                qCWarning(lcPageSave) << "cannot move the saved page from" << written << "to" << path;
        });
    });
    page->save(path, save_format_for(path));
}
