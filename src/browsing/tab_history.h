#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A tab's back/forward list as the engine streams it, checked before it is
// kept or handed back to the engine.
//
// The engine trusts what it is given: a count it cannot allocate aborts the
// process. And each entry carries the page's state, which for a page reached
// by a form's POST holds what the form sent, passwords included. So the list
// is rebuilt entry by entry: every count is checked, and entries reached by
// POST are left out. The tab keeps its address apart from the list, so a
// page reached by POST comes back as a fresh visit of that address.
//
// Gives nothing, with the reason, when the stream is not such a list.
std::optional<QByteArray> storable_tab_history(const QByteArray &engine_history, QString *problem);
