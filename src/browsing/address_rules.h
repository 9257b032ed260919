#pragma once

#include <QString>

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

// The search address of an engine for a query. "Custom" uses
// `custom_template` when it is not empty; unknown names use "Google". Spaces
// in the query become "+", nothing else is escaped, and every "{}" of the
// template is replaced; a template without "{}" is returned unchanged.
QString search_url(const QString &engine, const QString &query, const QString &custom_template);
