/*
 * Sorts typed text into an address or a search, finds the page behind a view-source address and
 * builds search addresses. The three functions share only the prefix constant and keep no state. A
 * Search result carries the raw query, the form search_url takes.
 */
#include "browsing/address_rules.h"

#include <QHash>

namespace {

const QLatin1String source_prefix("view-source:");

}  // namespace

TypedAddress classify_typed_text(const QString &text)
{
    // The source of what the rest stands for; a search has no source to show.
    if (text.startsWith(source_prefix)) {
        const TypedAddress inner = classify_typed_text(text.mid(source_prefix.size()));
        const QString address = inner.kind == TypedAddress::Kind::Search ? QStringLiteral("https://") + inner.text
                                                                          : inner.text;
        return {TypedAddress::Kind::AsTyped, source_prefix + address};
    }
    for (const char *scheme : {"http://", "https://", "file://"}) {
        if (text.startsWith(QLatin1String(scheme)))
            return {TypedAddress::Kind::AsTyped, text};
    }
    if (text.contains(QLatin1Char(' ')) || !text.contains(QLatin1Char('.')))
        return {TypedAddress::Kind::Search, text};
    return {TypedAddress::Kind::HttpsCompleted, QStringLiteral("https://") + text};
}

QUrl page_behind(const QUrl &address)
{
    const QString text = address.toString();
    return text.startsWith(source_prefix) ? QUrl(text.mid(source_prefix.size())) : address;
}

QString search_url(const QString &engine, const QString &query, const QString &custom_template)
{
    static const QHash<QString, QString> built_in{
        {QStringLiteral("Google"), QStringLiteral("https://www.google.com/search?q={}")},
        {QStringLiteral("Bing"), QStringLiteral("https://www.bing.com/search?q={}")},
        {QStringLiteral("DuckDuckGo"), QStringLiteral("https://duckduckgo.com/?q={}")},
        {QStringLiteral("Yahoo"), QStringLiteral("https://search.yahoo.com/search?p={}")},
    };
    const QString template_text =
        engine == QLatin1String("Custom") && !custom_template.isEmpty()
            ? custom_template
            : built_in.value(engine, built_in.value(QStringLiteral("Google")));
    QString query_text = query;
    query_text.replace(QLatin1Char(' '), QLatin1Char('+'));
    // Works on a copy, after the spaces are replaced, so the template's own spaces stay.
    return QString(template_text).replace(QLatin1String("{}"), query_text);
}
