#pragma once

#include <QString>
#include <QUrl>

// How the address bar reads what was typed: exactly as typed, untrimmed, with
// case-sensitive scheme prefixes. "view-source:" in front of any address asks
// for its source.
struct TypedAddress
{
    enum class Kind { AsTyped, Search, HttpsCompleted };
    Kind kind;
    QString text;  // the address, or the query for a search
};

TypedAddress classify_typed_text(const QString &text);

// The page an address shows: for a page's source, the page itself, which is
// what the safety check judges.
QUrl page_behind(const QUrl &address);

// The search address of an engine for a query. "Custom" uses
// `custom_template` when it is not empty; unknown names use "Google". Spaces
// in the query become "+", nothing else is escaped, and every "{}" of the
// template is replaced; a template without "{}" is returned unchanged.
QString search_url(const QString &engine, const QString &query, const QString &custom_template);
