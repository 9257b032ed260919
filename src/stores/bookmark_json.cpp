/*
 * Turns bookmark records into JSON text and back. Writing is done by hand: value_text and
 * container_text call each other down the QVariant tree, and quoted escapes the strings. Reading
 * checks size and nesting first, lets nlohmann::json parse, then converts the records with
 * to_variant, which keeps number types apart so that value_text can write them back in kind.
 */
#include "stores/bookmark_json.h"

#include "app/number_text.h"

#include <nlohmann/json.hpp>

#include <QJsonDocument>

#include <algorithm>

namespace {

QByteArray quoted(const QString &text)
{
    QByteArray out("\"");
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            // UTF-16 units: a character beyond U+FFFF comes out as its pair.
            if (u >= 0x20 && u <= 0x7e)
                out += char(u);
            else
                out += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
        }
    }
    return out + '"';
}

QByteArray value_text(const QVariant &value, int indent);

// Keys arrive already quoted; for an array they are empty and unused. The closing bracket stands
// at column `indent`, while the opening one continues the caller's line: at indent 2 the members
// start at column 4 and the closing bracket is back at 2.
QByteArray container_text(const QList<QPair<QByteArray, QVariant>> &items, bool object, int indent)
{
    const char open = object ? '{' : '[';
    const char close = object ? '}' : ']';
    if (items.isEmpty())
        return QByteArray(1, open) + close;
    const QByteArray inner(indent + 2, ' ');
    QByteArray out = QByteArray(1, open) + '\n';
    for (int i = 0; i < items.size(); ++i) {
        out += inner;
        if (object)
            out += items[i].first + ": ";
        out += value_text(items[i].second, indent + 2);
        out += i + 1 < items.size() ? ",\n" : "\n";
    }
    return out + QByteArray(indent, ' ') + close;
}

QByteArray value_text(const QVariant &value, int indent)
{
    switch (value.userType()) {
    case QMetaType::QVariantMap: {
        // QVariantMap sorts by key, so a record comes out as folder, tags, time, title, url
        // whatever order its members were set in.
        const QVariantMap map = value.toMap();
        QList<QPair<QByteArray, QVariant>> items;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            items.append({quoted(it.key()), it.value()});
        return container_text(items, true, indent);
    }
    case QMetaType::QVariantList: {
        QList<QPair<QByteArray, QVariant>> items;
        for (const QVariant &item : value.toList())
            items.append({QByteArray(), item});
        return container_text(items, false, indent);
    }
    case QMetaType::Bool:
        return value.toBool() ? "true" : "false";
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toByteArray();
    case QMetaType::Double:
        // A whole number that was read as a fraction stays recognisable as one.
        return shortest_number_text(value.toDouble()).toLatin1();
    case QMetaType::UnknownType:
        return "null";
    default:
        return quoted(value.toString());
    }
}

// The deepest nesting of arrays and objects, counted without parsing, so
// that hostile nesting is turned away before any recursion starts.
int nesting_depth(const QByteArray &bytes)
{
    int depth = 0, deepest = 0;
    bool in_string = false, escaped = false;
    for (const char c : bytes) {
        // Brackets inside a string do not count, and a backslash shields the next character so
        // that \" does not end the string: ["[[",{}] has depth 2.
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Recursion here goes as deep as the nesting, which bookmarks_from_json has limited beforehand.
QVariant to_variant(const nlohmann::json &value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::object: {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), to_variant(it.value()));
        return map;
    }
    case nlohmann::json::value_t::array: {
        QVariantList list;
        for (const auto &item : value)
            list.append(to_variant(item));
        return list;
    }
    case nlohmann::json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case nlohmann::json::value_t::boolean:
        return value.get<bool>();
    // The parser gives -1 as number_integer and 1 as number_unsigned; converting each in its own
    // type keeps the full 64-bit range.
    case nlohmann::json::value_t::number_integer:
        return qlonglong(value.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned:
        return qulonglong(value.get<std::uint64_t>());
    case nlohmann::json::value_t::number_float:
        return value.get<double>();
    default:
        return QVariant();
    }
}

}  // namespace

QByteArray bookmarks_to_json(const QVariantList &records)
{
    return value_text(records, 0);
}

std::optional<QVariantList> bookmarks_from_json(const QByteArray &bytes)
{
    // Size is tested first, so an oversized file is not even scanned. The top-level array is one
    // level and a flat record the second; depth 32 passes and 33 is refused.
    if (bytes.size() > bookmark_import_max_bytes || nesting_depth(bytes) > bookmark_import_max_depth)
        return std::nullopt;
    // Parsing without exceptions: malformed text gives a discarded value.
    const nlohmann::json parsed = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(),
                                                        nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array())
        return std::nullopt;
    QVariantList records;
    for (const auto &element : parsed) {
        // One bad element refuses the whole file, while an empty array gives an empty list. Only
        // the presence of `url` is tested; import_bookmarks checks its type.
        if (!element.is_object() || !element.contains("url"))
            return std::nullopt;
        records.append(to_variant(element));
    }
    return records;
}

QString bookmark_member_text(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::QVariantMap:
    case QMetaType::QVariantList:
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    default:
        // Numbers and booleans: a QJsonDocument holds only an array or object at its top, so the
        // writer above gives their text, such as true or 5.
        return QString::fromUtf8(value_text(value, 0));
    }
}
