#include "browsing/page_display.h"

QString tab_text_for_title(const QString &title)
{
    constexpr int limit = 20;
    // Counted in characters, not UTF-16 units, so an emoji is never split.
    int units = 0;
    for (int characters = 0; units < title.size(); ++characters) {
        if (characters == limit)
            return title.left(units) + QStringLiteral("...");
        units += title.at(units).isHighSurrogate() && units + 1 < title.size() ? 2 : 1;
    }
    return title;
}

QString window_title_for(const QString &page_title)
{
    return page_title + QStringLiteral(" - Tarnel Browser");
}

QString security_icon_for(const QString &url)
{
    return url.startsWith(QLatin1String("https://")) ? QStringLiteral("security-high")
                                                      : QStringLiteral("security-low");
}
