#pragma once

#include <QByteArray>

struct GumboInternalNode;

// The text of every text node below `node`, in document order, as UTF-8.
// The walk keeps its own stack, so deeply nested markup cannot exhaust the
// thread's.
QByteArray whole_text(const GumboInternalNode *node);
