#pragma once

#include <QString>
#include "compat/download_item.h"

// A name ending in ".mht" (exactly so) saves a web archive; anything else
// saves the page as one HTML file.
DownloadItem::SavePageFormat save_format_for(const QString &path);

class QUrl;
class QWebEnginePage;

// The file name Save Page proposes: the page's title made a file name, with
// ".html"; the site's name when the title gives none.
QString page_file_name(const QString &title, const QUrl &url);

// Saves the page to exactly `path`. The engine adds ".html" to a name
// without an extension; the finished file is moved back to `path`.
void save_page_to(QWebEnginePage *page, const QString &path);
