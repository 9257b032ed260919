#pragma once

#include <QString>

// A tab shows at most 20 characters of its page's title, then "...".
QString tab_text_for_title(const QString &title);

QString window_title_for(const QString &page_title);
