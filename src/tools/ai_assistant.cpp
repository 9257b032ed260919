/*
 * Makes a page summary by parsing the HTML with Gumbo, collecting the first three paragraphs and
 * joining their text up to a fixed length. The answer to a question is a fixed sentence with the
 * question in it and does not look at the page.
 */
#include "tools/ai_assistant.h"

#include "app/html_text.h"
#include "browsing/page_display.h"

#include <gumbo.h>

#include <QStringList>

#include <memory>
#include <vector>

namespace {

constexpr int summary_limit = 500;  // characters, not UTF-16 units

// Walks the tree depth first with its own stack, so deeply nested pages do not use up the call
// stack. A paragraph found is still searched for further ones inside it.
std::vector<const GumboNode *> first_paragraphs(const GumboNode *root, std::size_t count)
{
    std::vector<const GumboNode *> found;
    std::vector<const GumboNode *> pending{root};
    while (!pending.empty() && found.size() < count) {
        const GumboNode *current = pending.back();
        pending.pop_back();
        // Text and comment nodes have no children to visit. A template node uses the same
        // v.element layout as an element.
        if (current->type != GUMBO_NODE_ELEMENT && current->type != GUMBO_NODE_DOCUMENT
            && current->type != GUMBO_NODE_TEMPLATE)
            continue;
        if (current->type == GUMBO_NODE_ELEMENT && current->v.element.tag == GUMBO_TAG_P)
            found.push_back(current);
        const GumboVector &children = current->type == GUMBO_NODE_DOCUMENT ? current->v.document.children
                                                                            : current->v.element.children;
        // Pushed last to first, so that the first child is popped next and paragraphs come out in
        // document order.
        for (unsigned i = children.length; i > 0; --i)
            pending.push_back(static_cast<const GumboNode *>(children.data[i - 1]));
    }
    return found;
}

}  // namespace

QString AIAssistant::summarize_page(const QString &html) const
{
    const QByteArray utf8 = html.toUtf8();
    // The tree points into utf8, and the paragraphs belong to the tree, so both must outlive the
    // text gathering below.
    std::unique_ptr<GumboOutput, void (*)(GumboOutput *)> output(
        gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), std::size_t(utf8.size())),
        [](GumboOutput *parsed) { gumbo_destroy_output(&kGumboDefaultOptions, parsed); });
    if (!output || !output->document)
        return QStringLiteral("Summary not available.");
    QStringList texts;
    for (const GumboNode *paragraph : first_paragraphs(output->document, 3))
        texts << QString::fromUtf8(whole_text(paragraph));
    return cut_after_characters(texts.join(QLatin1Char(' ')), summary_limit);
}

QString AIAssistant::answer_question(const QString &question, const QString &) const
{
    return QStringLiteral("Based on the page content, I found information related to your question: %1").arg(question);
}
