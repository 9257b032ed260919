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
// A page's state (scroll position, what its form fields held) is in a form of
// the engine version that wrote it, which an older engine cannot load: the
// page then stays blank. Such a list can come back with its states dropped,
// each page loaded afresh from its address.
enum class PageStates { kept, dropped };

// Gives nothing, with the reason, when the stream is not such a list.
std::optional<QByteArray> storable_tab_history(const QByteArray &engine_history, QString *problem,
                                               PageStates states = PageStates::kept);
