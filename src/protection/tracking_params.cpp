/*
 * Splits the query into pieces, drops those whose decoded name is selected by an entry of params,
 * and rebuilds the address from the rest. An empty optional means nothing was dropped, so a
 * returned address always lost at least one piece.
 */
#include "protection/tracking_params.h"


#include <algorithm>

std::optional<QUrl> without_params(const QUrl &url, const std::vector<std::string> &params)
{
    if (params.empty() || !url.hasQuery())
        return std::nullopt;
    const auto removed = [&params](const QString &name) {
        const std::string key = name.toStdString();
        return std::any_of(params.begin(), params.end(), [&key](const std::string &param) {
            // Tested before front(), which is undefined on an empty string.
            if (param.empty())
                return true;
            // With "~id", the name "utm" is removed and "id" stays, unless another entry selects
            // it.
            if (param.front() == '~')
                return key != param.substr(1);
            return key == param;
        });
    };
    // The query is taken apart at its "&" only: the values stay as encoded.
    const QStringList pairs = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
    QStringList kept;
    for (const QString &pair : pairs) {
        // Only the name is decoded, so "utm%5Fid=1" is compared as "utm_id"; a piece without "="
        // is all name.
        const QString name = QUrl::fromPercentEncoding(pair.section(QLatin1Char('='), 0, 0).toUtf8());
        if (!removed(name))
            kept << pair;
    }
    if (kept.size() == pairs.size())
        return std::nullopt;
    QUrl cleaned = url;
    // A null string removes the "?" too; an empty but non-null one would leave it.
    if (kept.isEmpty())
        cleaned.setQuery(QString());
    else
        cleaned.setQuery(kept.join(QLatin1Char('&')), QUrl::StrictMode);
    return cleaned;
}
