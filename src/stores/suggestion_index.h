#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <vector>

// What the address bar suggests while the user types: the history's and the
// bookmarks' addresses and titles, ranked by how often and how recently they
// were visited ("frecency"), bookmarks boosted. Kept in memory: each entry's
// address and title, case-folded, in one UTF-8 text, and a 512-bit signature
// of the letters, pairs and triples of letters in it. A query looks into the
// text only for the entries whose signature holds all of the typed words'
// (bench_suggestions: a few milliseconds for 100,000 entries).
struct SuggestionEntry
{
    QString url;
    QString title;
    int visits = 0;
    QDateTime last_visit;  // UTC; invalid when never visited
    bool bookmarked = false;
};

class SuggestionIndex
{
public:
    // Adds the entries, merging those of an address already known.
    void add(const std::vector<SuggestionEntry> &entries);
    void add_visit(const QString &url, const QString &title, const QDateTime &when);
    void add_bookmark(const QString &url, const QString &title);
    // History was cleared: only bookmarks remain to suggest.
    void forget_visits();
    void forget_bookmark(const QString &url);

    // Up to `limit` entries whose address or title contains every word of
    // `typed`, in any case, best first.
    std::vector<SuggestionEntry> query(const QString &typed, const QDateTime &now, int limit = 8) const;

    // The best-ranked address that starts with what was typed, written as
    // the user would type it (no scheme, no "www."), for inline completion.
    std::optional<QString> inline_completion(const QString &typed, const QDateTime &now) const;

    std::size_t size() const { return items.size(); }

private:
    using Signature = std::array<quint64, 8>;

    struct Item
    {
        SuggestionEntry entry;
        QString bare;            // the address as typed: no scheme, no "www."
        qint64 last_day = 0;     // of the last visit, as a Julian day; 0 for none
        std::size_t start = 0;   // its address and title in `text`
        std::size_t length = 0;
    };

    Item &item_for(const QString &url, const QString &title);
    void write_text(std::size_t index);
    bool holds_all(const Item &item, const std::vector<std::string> &words) const;
    static double score(const Item &item, qint64 today);
    // Drops the entries neither visited nor bookmarked.
    void drop_unused();

    std::vector<Item> items;
    // The items' signatures, side by side: a query reads them all.
    std::vector<Signature> signatures;
    QHash<QString, std::size_t> by_url;
    // The case-folded "address title" of each item, one per line. A title
    // that changes is written anew; the older line is no longer pointed at.
    std::string text;
};

// The rank of an entry: visits weighted by how recent the last one was, and
// a boost for bookmarks.
double frecency(int visits, qint64 age_days, bool bookmarked);

// An address as people type it: "https://www.github.com/x" gives "github.com/x".
QString bare_address(const QString &url);

// The index the browser's windows share, on the GUI thread. The history file
// is read into it once, off the GUI thread; bookmarks are added at once.
// Visits and bookmarks added later are added by the windows.
SuggestionIndex &shared_suggestions();
