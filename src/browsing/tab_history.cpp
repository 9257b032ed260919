#include "browsing/tab_history.h"

#include <QDataStream>
#include <QIODevice>
#include <QUrl>

#include <vector>

namespace {

// The layouts of the engine's list: the fourth adds one field at the end of
// each entry, kept here as the bytes it is.
constexpr qint32 oldest_version = 3;
constexpr qint32 newest_version = 4;
// The engine keeps far fewer entries per tab; a count past this is damage.
constexpr qint32 most_entries = 1000;

struct Entry
{
    QUrl address;
    QString title;
    QByteArray page_state;
    qint32 transition = 0;
    bool has_post_data = false;
    QUrl referrer;
    qint32 referrer_policy = 0;
    QUrl original_request;
    bool overriding_user_agent = false;
    qint64 timestamp = 0;
    qint32 http_status = 0;
    QByteArray added_in_version_4;
};

void read_entry(QDataStream &in, qint32 version, Entry &entry)
{
    in >> entry.address >> entry.title >> entry.page_state >> entry.transition >> entry.has_post_data >> entry.referrer
        >> entry.referrer_policy >> entry.original_request >> entry.overriding_user_agent >> entry.timestamp
        >> entry.http_status;
    if (version >= 4)
        in >> entry.added_in_version_4;
}

void write_entry(QDataStream &out, qint32 version, const Entry &entry)
{
    out << entry.address << entry.title << entry.page_state << entry.transition << entry.has_post_data
        << entry.referrer << entry.referrer_policy << entry.original_request << entry.overriding_user_agent
        << entry.timestamp << entry.http_status;
    if (version >= 4)
        out << entry.added_in_version_4;
}

}  // namespace

std::optional<QByteArray> storable_tab_history(const QByteArray &engine_history, QString *problem)
{
    QDataStream in(engine_history);
    qint32 version = 0;
    qint32 count = 0;
    qint32 current = 0;
    in >> version >> count >> current;
    if (in.status() != QDataStream::Ok || version < oldest_version || version > newest_version) {
        *problem = QStringLiteral("a tab's history is in a form this browser does not know (%1)").arg(version);
        return std::nullopt;
    }
    if (count < 0 || count > most_entries) {
        *problem = QStringLiteral("a tab's history claims %1 entries").arg(count);
        return std::nullopt;
    }
    std::vector<Entry> entries;
    for (qint32 i = 0; i < count; ++i) {
        // The engine leaves out an entry it is navigating to while it
        // writes, yet counts it: a list one short at its end is whole.
        if (in.atEnd() && i == count - 1)
            break;
        Entry entry;
        read_entry(in, version, entry);
        if (in.status() != QDataStream::Ok) {
            *problem = QStringLiteral("a tab's history is cut short or damaged");
            return std::nullopt;
        }
        if (entry.has_post_data) {
            // The current entry falls back to the one before it.
            if (i <= current)
                --current;
            continue;
        }
        entries.push_back(std::move(entry));
    }
    if (!in.atEnd()) {
        *problem = QStringLiteral("a tab's history holds more than its entries");
        return std::nullopt;
    }

    QByteArray storable;
    QDataStream out(&storable, QIODevice::WriteOnly);
    const qint32 kept = qint32(entries.size());
    out << version << kept << (kept == 0 ? qint32(-1) : qBound(0, current, kept - 1));
    for (const Entry &entry : entries)
        write_entry(out, version, entry);
    return storable;
}
