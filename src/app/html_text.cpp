/*
 * Joins the text below a Gumbo node in document order, using its own stack instead of recursion,
 * so deep nesting does not use up the call stack.
 */
#include "app/html_text.h"

#include <gumbo.h>

#include <vector>

QByteArray whole_text(const GumboNode *node)
{
    QByteArray text;
    std::vector<const GumboNode *> pending{node};
    while (!pending.empty()) {
        const GumboNode *current = pending.back();
        pending.pop_back();
        if (current->type == GUMBO_NODE_TEXT || current->type == GUMBO_NODE_WHITESPACE
            || current->type == GUMBO_NODE_CDATA) {
            text += current->v.text.text;
        } else if (current->type == GUMBO_NODE_ELEMENT || current->type == GUMBO_NODE_TEMPLATE) {
            const GumboVector &children = current->v.element.children;
            // Pushed last to first, so the first child is popped next.
            for (unsigned i = children.length; i > 0; --i)
                pending.push_back(static_cast<const GumboNode *>(children.data[i - 1]));
        }
    }
    return text;
}
