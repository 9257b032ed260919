#pragma once

#include <QString>
#include <QUrl>

// Why a page failed to load, told the way a person can act on it.
struct LoadFailure
{
    QString code;  // the engine's error code, such as "ERR_NAME_NOT_RESOLVED"
    QString reason;
    QString advice;
};

// The engine's error code in the error page it put in place of a failed
// load, or an empty string when the page is not such a page.
QString engine_error_code(const QString &engine_page_html);

// The reason and what to try for an engine error code on loading `address`;
// an empty code gives an empty explanation.
LoadFailure explain_load_failure(const QString &code, const QUrl &address);
