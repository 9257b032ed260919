#pragma once

#include <QString>

// What the window shows of a page.

// The first `limit` characters of `text` followed by "...", or the whole text
// when it is not longer. Characters, not UTF-16 units: an emoji is never split.
QString cut_after_characters(const QString &text, int limit);

// A tab shows at most 20 characters of its page's title, then "...".
QString tab_text_for_title(const QString &title);

QString window_title_for(const QString &page_title);

// The security indicator's icon after a load: "security-high" for an address
// that starts with "https://", compared case-sensitively, else "security-low".
QString security_icon_for(const QString &url);
