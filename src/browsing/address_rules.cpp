#include "browsing/address_rules.h"

#include <QHash>

TypedAddress classify_typed_text(const QString &text)
{
    for (const char *scheme : {"http://", "https://", "file://"}) {
        if (text.startsWith(QLatin1String(scheme)))
            return {TypedAddress::Kind::AsTyped, text};
    }
    if (text.contains(QLatin1Char(' ')) || !text.contains(QLatin1Char('.')))
        return {TypedAddress::Kind::Search, text};
    return {TypedAddress::Kind::HttpsCompleted, QStringLiteral("https://") + text};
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
    return QString(template_text).replace(QLatin1String("{}"), query_text);
}
