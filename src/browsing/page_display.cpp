/*
 * Derives the texts and the icon name shown for a page from its title and address.
 */
#include "browsing/page_display.h"

QString cut_after_characters(const QString &text, int limit)
{
    int units = 0;
    for (int characters = 0; units < text.size(); ++characters) {
        if (characters == limit)
            return text.left(units) + QStringLiteral("...");
        // A surrogate pair is one character of two units: a limit of 1 on an emoji and a letter
        // keeps both units of the emoji.
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    }
    return text;
}

QString tab_text_for_title(const QString &title)
{
    return cut_after_characters(title, 20);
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
