/*
 * Converts bookmarks to and from the Netscape bookmark file format. For writing, bookmark_html
 * sorts flat records into a Folder tree by their "/"-separated folder names, and write_folder
 * prints that tree as nested lists. For reading, read_bookmark_html limits the nesting in the raw
 * bytes, parses them with Gumbo and walks the nodes, collecting folder names on the way down to
 * each link. Both directions use explicit stacks, so deep nesting does not use up the call stack.
 */
#include "importing/bookmark_html.h"

#include "app/html_text.h"
#include "importing/browser_time.h"
#include "stores/bookmark_json.h"

#include <QDateTime>
#include <QStringList>

#include <gumbo.h>

#include <memory>
#include <vector>

namespace {

QString member(const QVariantMap &record, const char *name)
{
    return bookmark_member_text(record.value(QLatin1String(name)));
}

// A folder of the file being written: its bookmarks and subfolders in the
// order they first occur in the store.
struct Folder
{
    QString name;
    // Held by pointer so that a Folder keeps its address when this vector grows; `items` and the
    // callers hold such addresses.
    std::vector<std::unique_ptr<Folder>> folders;
    std::vector<std::pair<Folder *, QVariantMap>> items;  // a subfolder, or a bookmark when null

    // Returns the existing child of that name or creates it. Only a new one is added to `items`,
    // which fixes its place at its first occurrence.
    Folder &subfolder(const QString &child)
    {
        for (const auto &folder : folders) {
            if (folder->name == child)
                return *folder;
        }
        folders.push_back(std::make_unique<Folder>());
        folders.back()->name = child;
        items.push_back({folders.back().get(), {}});
        return *folders.back();
    }
};

// Escapes double quotes as well as angle brackets and ampersands, so the result fits both element
// text and a double-quoted attribute.
QByteArray escaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

QByteArray bookmark_line(const QVariantMap &record)
{
    QByteArray line = "<DT><A HREF=\"" + escaped(member(record, "url")) + '"';
    // The store keeps local time without a zone; the file counts seconds.
    const QString time = member(record, "time");
    // The first 19 characters are the date and time down to seconds, as in "2024-05-01T12:30:00";
    // a fraction after them is dropped. If they do not parse, the line gets no ADD_DATE.
    const QDateTime added = QDateTime::fromString(time.left(19), Qt::ISODate);
    if (added.isValid())
        line += " ADD_DATE=\"" + QByteArray::number(added.toSecsSinceEpoch()) + '"';
    QStringList tags;
    // Blank pieces are dropped, so "a, ,b" is written as "a,b".
    for (const QString &piece : member(record, "tags").split(QLatin1Char(','))) {
        if (!piece.trimmed().isEmpty())
            tags << piece.trimmed();
    }
    if (!tags.isEmpty())
        line += " TAGS=\"" + escaped(tags.join(QLatin1Char(','))) + '"';
    return line + '>' + escaped(member(record, "title")) + "</A>\n";
}

void write_folder(const Folder &root, QByteArray &out)
{
    // Nesting comes from the records' folder names and can be deep: an
    // explicit stack rather than recursion.
    struct Open
    {
        const Folder *folder;
        // Index of the next item to write, so a folder continues after its subfolder has been
        // closed.
        std::size_t next;
    };
    std::vector<Open> open{{&root, 0}};
    out += "<DL><p>\n";
    while (!open.empty()) {
        Open &top = open.back();
        const QByteArray indent(int(open.size()) * 4, ' ');
        // The closing tag is indented by the stack size after the pop, which equals the indent its
        // opening tag had: a first-level folder opens at 4 spaces and closes at 4, the root at 0.
        if (top.next == top.folder->items.size()) {
            open.pop_back();
            out += QByteArray(int(open.size()) * 4, ' ') + "</DL><p>\n";
            continue;
        }
        const auto &[folder, record] = top.folder->items[top.next++];
        if (!folder) {
            out += indent + bookmark_line(record);
            continue;
        }
        out += indent + "<DT><H3>" + escaped(folder->name) + "</H3>\n" + indent + "<DL><p>\n";
        // This may reallocate the stack and leave `top` dangling, so `top` must not be used after
        // it. Its index was already advanced when the item was fetched.
        open.push_back({folder, 0});
    }
}

// A missing attribute gives the same empty text as an empty one. Where the difference matters,
// read_bookmark asks Gumbo directly.
QString attribute(const GumboElement &element, const char *name)
{
    const GumboAttribute *found = gumbo_get_attribute(&element.attributes, name);
    return found ? QString::fromUtf8(found->value) : QString();
}

// The text of a node and its descendants, white space folded as a page shows it.
QString text_of(const GumboNode *node)
{
    return QString::fromUtf8(whole_text(node)).simplified();
}

bool is_element(const GumboNode *node, GumboTag tag)
{
    // The type is checked first because `v` is a union, and `element` is only valid for element
    // nodes.
    return node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == tag;
}

// Looks at direct children only. `node` must be an element.
const GumboNode *child_element(const GumboNode *node, GumboTag tag)
{
    const GumboVector &children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto *child = static_cast<const GumboNode *>(children.data[i]);
        if (is_element(child, tag))
            return child;
    }
    return nullptr;
}

// A list's folder name: the <H3> just before it, on its own or in the <DT>
// that holds the list (as browsers write it) or precedes it.
std::optional<QString> folder_name(const GumboNode *list)
{
    const GumboNode *parent = list->parent;
    if (!parent || parent->type != GUMBO_NODE_ELEMENT)
        return std::nullopt;
    const GumboVector &siblings = parent->v.element.children;
    // Walks backwards over text and <P> elements; the first other element decides. An <H1> before
    // the top list therefore gives no name, and a heading further back is not taken for this list.
    for (int i = int(list->index_within_parent) - 1; i >= 0; --i) {
        const auto *sibling = static_cast<const GumboNode *>(siblings.data[i]);
        if (sibling->type != GUMBO_NODE_ELEMENT || is_element(sibling, GUMBO_TAG_P))
            continue;
        // A heading with no text yields an empty name, not nullopt: the reader calls that folder
        // "Unnamed", whereas nullopt adds no folder level.
        if (is_element(sibling, GUMBO_TAG_H3))
            return text_of(sibling);
        if (is_element(sibling, GUMBO_TAG_DT)) {
            if (const GumboNode *heading = child_element(sibling, GUMBO_TAG_H3))
                return text_of(heading);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// A node still to visit, with the names of the folders around it. Each node has its own list, so
// nothing needs undoing when the walk leaves a folder.
struct Walk
{
    const GumboNode *node;
    QStringList folders;
};

// Marks the bookmarks that lie too deep, below.
const char too_deep_marker[] = "data-tarnel-too-deep";

// True if the tag name stands at `at`, in either case, and ends there: "dl" matches "<DL>" and
// "<dl " but not "<dlx>". One character must follow the name, which keeps the later read in
// bounds.
bool tag_at(const QByteArray &html, int at, const char *name)
{
    const int length = int(qstrlen(name));
    if (html.size() < at + length + 1 || qstrnicmp(html.constData() + at, name, uint(length)) != 0)
        return false;
    const char after = html.at(at + length);
    return after == '>' || after == '/' || QChar::isSpace(uchar(after));
}

// The parser takes time growing with the square of the nesting, and nothing
// deeper than the folder limit is kept: lists deeper than that lose their
// own <DL> tags (so their contents sit in the deepest kept list), and their
// bookmarks are marked to be counted as skipped.
QByteArray limit_nesting(const QByteArray &html)
{
    constexpr int max_lists = imported_folder_max_depth + 1;  // the top list holds no folder
    QByteArray out;
    out.reserve(html.size());
    int depth = 0;
    for (int at = 0; at < html.size(); ++at) {
        if (html.at(at) != '<') {
            out += html.at(at);
            continue;
        }
        // Comments are copied whole, so tags inside them do not affect the depth; an unclosed one
        // runs to the end of the input. `at` stops one short because the loop adds 1.
        if (html.size() >= at + 4 && qstrncmp(html.constData() + at, "<!--", 4) == 0) {
            const int end = html.indexOf("-->", at + 4);
            const int next = end < 0 ? html.size() : end + 3;
            out += html.mid(at, next - at);
            at = next - 1;
        } else if (tag_at(html, at + 1, "dl")) {
            // The depth counts dropped lists too, so their closing tags can be paired off.
            // Together with the loop's step, "<dl" is skipped; the rest of the tag remains as
            // text, which the walk ignores.
            if (++depth > max_lists) {
                at += 2;
                continue;
            }
        } else if (tag_at(html, at + 2, "dl") && html.at(at + 1) == '/') {
            // Compares before counting down, mirroring the opening case. If the maximum were 3,
            // the closing tag met at depth 4 would be dropped and the one at depth 3 kept.
            if (depth-- > max_lists) {
                at += 3;
                continue;
            }
        } else if (tag_at(html, at + 1, "a") && depth > max_lists) {
            // Rewrites "<A HREF=" as "<a ", the marker and then " HREF=", so the link keeps its
            // own attributes.
            out += "<a ";
            out += too_deep_marker;
            at += 1;
            continue;
        }
        out += '<';
    }
    return out;
}

void read_bookmark(const GumboNode *link, const Walk &at, ImportedData &data)
{
    const GumboElement &element = link->v.element;
    const QString url = attribute(element, "href").trimmed();
    // Links marked as too deep and addresses that cannot be imported are both counted in `skipped`
    // and otherwise left out.
    if (gumbo_get_attribute(&element.attributes, too_deep_marker) || !is_importable_address(url)) {
        ++data.skipped;
        return;
    }
    ImportedBookmark bookmark;
    bookmark.url = url;
    bookmark.title = text_of(link);
    // Joined with "/", the separator bookmark_html splits on when writing.
    bookmark.folder = at.folders.join(QLatin1Char('/'));
    for (const QString &tag : attribute(element, "tags").split(QLatin1Char(','))) {
        if (!tag.trimmed().isEmpty())
            bookmark.tags << tag.trimmed();
    }
    // A missing or non-numeric date is passed on as 0.
    bookmark.added = from_bookmark_file_date(attribute(element, "add_date").toLongLong());
    data.bookmarks.push_back(std::move(bookmark));
}

}  // namespace

// A record in "Work/Docs" creates Work with Docs inside it, and a later one in "Work" reuses the
// first. Empty parts are skipped, so "a//b" equals "a/b", and a record without a folder goes to
// the top list.
QByteArray bookmark_html(const QVariantList &records)
{
    Folder root;
    for (const QVariant &value : records) {
        const QVariantMap record = value.toMap();
        Folder *folder = &root;
        for (const QString &name : member(record, "folder").split(QLatin1Char('/'), Qt::SkipEmptyParts))
            folder = &folder->subfolder(name);
        folder->items.push_back({nullptr, record});
    }
    QByteArray out = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                     "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                     "<TITLE>Bookmarks</TITLE>\n"
                     "<H1>Bookmarks</H1>\n";
    write_folder(root, out);
    return out;
}

// On failure returns nullopt and writes the reason to `problem`, which must not be null. Links
// that cannot be imported are no failure; they are only counted.
std::optional<ImportedData> read_bookmark_html(const QByteArray &html, QString *problem)
{
    if (html.size() > bookmark_html_max_bytes) {
        *problem = QStringLiteral("The file is larger than %1 MB, more than any bookmark file holds.")
                       .arg(bookmark_html_max_bytes / (1024 * 1024));
        return std::nullopt;
    }
    // Gumbo's output points into this buffer, so it must outlive `output`. Being declared first,
    // it is destroyed last.
    const QByteArray limited = limit_nesting(html);
    std::unique_ptr<GumboOutput, void (*)(GumboOutput *)> output(
        gumbo_parse_with_options(&kGumboDefaultOptions, limited.constData(), std::size_t(limited.size())),
        [](GumboOutput *parsed) { gumbo_destroy_output(&kGumboDefaultOptions, parsed); });
    const GumboDocument &document = output->document->v.document;
    // The doctype name is compared without regard to case. Gumbo builds a tree from any HTML, so
    // this is what turns other pages away.
    if (!document.has_doctype || qstricmp(document.name, "netscape-bookmark-file-1") != 0) {
        *problem = QStringLiteral("The file is not a bookmark file: it does not begin with "
                                  "<!DOCTYPE NETSCAPE-Bookmark-file-1>.");
        return std::nullopt;
    }
    ImportedData data;
    std::vector<Walk> pending{{output->root, {}}};
    while (!pending.empty()) {
        Walk at = std::move(pending.back());
        pending.pop_back();
        if (at.node->type != GUMBO_NODE_ELEMENT)
            continue;
        if (is_element(at.node, GUMBO_TAG_A)) {
            // A link is a leaf for this walk: read_bookmark takes its text, and its children are
            // not visited.
            read_bookmark(at.node, at, data);
            continue;
        }
        if (is_element(at.node, GUMBO_TAG_DL)) {
            if (const auto name = folder_name(at.node))
                at.folders << (name->isEmpty() ? QStringLiteral("Unnamed") : *name);
        }
        const GumboVector &children = at.node->v.element.children;
        // Pushed last to first, so the stack yields them in document order: children A, B, C are
        // pushed as C, B, A and A comes off first. Each takes the folder list as extended above.
        for (unsigned i = children.length; i > 0; --i)
            pending.push_back({static_cast<const GumboNode *>(children.data[i - 1]), at.folders});
    }
    return data;
}
