/*
 * Holds addresses with their visits and bookmarks in memory and ranks them against what is typed.
 * An item and its signature share one position in two parallel vectors, by_url maps an address to
 * that position, and the item points at its folded line in `text`; all of these must change
 * together. Additions go through item_for() and write_text(), while removals rebuild everything in
 * drop_unused(). query() sifts by signature, confirms in the text and only then scores. Nothing is
 * locked: the shared index is filled by a reader thread that posts its results to the GUI thread.
 */
#include "stores/suggestion_index.h"

#include "stores/enhanced_bookmarks_manager.h"
#include "stores/enhanced_history_manager.h"
#include "stores/stores_log.h"

#include <QCoreApplication>
#include <QThread>

#include <limits>

#include <algorithm>
#include <cstring>

namespace {

// Each limit belongs to the next step: an age of 3 days weighs 100, 4 days 70. A date in the
// future gives a negative age and counts as fresh.
double recency_weight(qint64 age_days)
{
    if (age_days < 4)
        return 100;
    if (age_days < 14)
        return 70;
    if (age_days < 31)
        return 50;
    if (age_days < 90)
        return 30;
    return 10;
}

// Sets the signature bits of every letter, pair and triple of letters (as
// UTF-8 bytes) in `bytes`, or, with `whole_word`, only those of the longest
// kind the word has: all that an entry holding the word must have too.
template <typename Signature>
void sign(Signature &signature, const char *bytes, std::size_t length, bool whole_word)
{
    const auto set = [&signature](quint32 gram, quint32 kind) {
        // The kind sits above the 24 bits a triple can fill, so grams of different lengths stay
        // distinct before hashing. The shift keeps the top 9 of 32 bits; bit 130, say, is bit 2 of
        // signature[2].
        const quint32 bit = ((gram + kind) * 2654435761u) >> 23;  // 0 to 511
        signature[bit / 64] |= quint64(1) << (bit % 64);
    };
    // The cast to quint8 comes first because char may be signed, and a byte of a non-ASCII letter
    // would otherwise spread its sign over the upper bits.
    const auto byte = [bytes](std::size_t i) { return quint32(quint8(bytes[i])); };
    // For a typed "github" only the triples git, ith, thu and hub are set, for "gi" only the pair.
    // Whatever is set for a word must also be set for an entry containing it, or query() would
    // miss that entry.
    for (std::size_t i = 0; i < length; ++i) {
        const std::size_t left = length - i;
        if (!whole_word || length == 1)
            set(byte(i), 0x1000000);
        if (left >= 2 && (!whole_word || length == 2))
            set(byte(i) << 8 | byte(i + 1), 0x2000000);
        if (left >= 3)
            set(byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2), 0x3000000);
    }
}

// Folds case just as write_text() does; the later search compares plain bytes.
QStringList words_of(const QString &typed)
{
    return typed.toCaseFolded().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

}  // namespace

// Three visits, the last 5 days ago, give 3 * 70 = 210, and 210 * 1.5 + 150 = 465 when bookmarked.
// The added 150 gives a bookmark that was never visited a rank above zero.
double frecency(int visits, qint64 age_days, bool bookmarked)
{
    const double visited = visits * recency_weight(age_days);
    return bookmarked ? visited * 1.5 + 150 : visited;
}


QString bare_address(const QString &url)
{
    QString bare = url;
    const int scheme_end = bare.indexOf(QLatin1String("://"));
    if (scheme_end >= 0)
        bare.remove(0, scheme_end + 3);
    if (bare.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        bare.remove(0, 4);
    return bare;
}

// Finds the item of an address or makes one. The reference points into `items` and holds only
// until the next item is added. An empty title does not replace a known one.
SuggestionIndex::Item &SuggestionIndex::item_for(const QString &url, const QString &title)
{
    const auto found = by_url.constFind(url);
    if (found != by_url.constEnd()) {
        Item &item = items[found.value()];
        if (!title.isEmpty() && title != item.entry.title) {
            item.entry.title = title;
            write_text(found.value());
        }
        return item;
    }
    // The size before the push is the position the new item will take. Its signature must be added
    // before write_text(), which writes to that slot.
    by_url.insert(url, items.size());
    Item item;
    item.entry.url = url;
    item.entry.title = title;
    item.bare = bare_address(url);
    items.push_back(std::move(item));
    signatures.emplace_back();
    write_text(items.size() - 1);
    return items.back();
}

// Appends the line and points the item at it; lengths are in UTF-8 bytes. The space between
// address and title keeps a typed word, which has no spaces, from matching across the two.
void SuggestionIndex::write_text(std::size_t index)
{
    Item &item = items[index];
    const QByteArray folded = (item.entry.url + QLatin1Char(' ') + item.entry.title).toCaseFolded().toUtf8();
    item.start = text.size();
    item.length = std::size_t(folded.size());
    text.append(folded.constData(), std::size_t(folded.size()));
    text.push_back('\n');
    // Cleared first because sign() only adds bits, and those of the old title would remain.
    signatures[index] = {};
    sign(signatures[index], folded.constData(), item.length, false);
}

// Without a last visit the age is taken as 365 days, which gives the lowest weight.
double SuggestionIndex::score(const Item &item, qint64 today)
{
    const qint64 age_days = item.last_day > 0 ? today - item.last_day : 365;
    return frecency(item.entry.visits, age_days, item.entry.bookmarked);
}

// Confirms what the signature only suggests, since different grams can share a bit. The words may
// stand in any order and may overlap; the search stops at the item's own length.
bool SuggestionIndex::holds_all(const Item &item, const std::vector<std::string> &words) const
{
    const char *begin = text.data() + item.start;
    return std::all_of(words.cbegin(), words.cend(), [begin, &item](const std::string &word) {
        return memmem(begin, item.length, word.data(), word.size()) != nullptr;
    });
}

// Visits add up, so handing over the same history twice would count it twice. The latest visit is
// kept, whatever order the entries come in.
void SuggestionIndex::add(const std::vector<SuggestionEntry> &entries)
{
    items.reserve(items.size() + entries.size());
    for (const SuggestionEntry &entry : entries) {
        Item &item = item_for(entry.url, entry.title);
        item.entry.visits += entry.visits;
        item.entry.bookmarked = item.entry.bookmarked || entry.bookmarked;
        if (entry.last_visit.isValid() && (!item.entry.last_visit.isValid() || entry.last_visit > item.entry.last_visit)) {
            item.entry.last_visit = entry.last_visit;
            item.last_day = entry.last_visit.date().toJulianDay();
        }
    }
}

void SuggestionIndex::add_visit(const QString &url, const QString &title, const QDateTime &when)
{
    Item &item = item_for(url, title);
    ++item.entry.visits;
    item.entry.last_visit = when;
    item.last_day = when.date().toJulianDay();
}

void SuggestionIndex::add_bookmark(const QString &url, const QString &title)
{
    item_for(url, title).entry.bookmarked = true;
}

// A bookmarked item stays with its visits at zero, while the others are dropped.
void SuggestionIndex::forget_visits()
{
    for (Item &item : items) {
        item.entry.visits = 0;
        item.entry.last_visit = QDateTime();
        item.last_day = 0;
    }
    drop_unused();
}

void SuggestionIndex::forget_bookmark(const QString &url)
{
    const auto found = by_url.constFind(url);
    if (found == by_url.constEnd())
        return;
    items[found.value()].entry.bookmarked = false;
    drop_unused();
}

// Erasing shifts the later items, so the positions in by_url and the signatures are all made anew.
// Rewriting the text also gets rid of lines left behind by changed titles.
void SuggestionIndex::drop_unused()
{
    items.erase(std::remove_if(items.begin(), items.end(),
                               [](const Item &item) { return item.entry.visits == 0 && !item.entry.bookmarked; }),
                items.end());
    by_url.clear();
    text.clear();
    signatures.assign(items.size(), Signature{});
    for (std::size_t i = 0; i < items.size(); ++i) {
        by_url.insert(items[i].entry.url, i);
        write_text(i);
    }
}

std::vector<SuggestionEntry> SuggestionIndex::query(const QString &typed, const QDateTime &now, int limit) const
{
    std::vector<std::string> words;
    for (const QString &word : words_of(typed))
        words.push_back(word.toUtf8().toStdString());
    if (words.empty() || limit <= 0)
        return {};
    Signature wanted{};
    for (const std::string &word : words)
        sign(wanted, word.data(), word.size(), true);
    // Few typed letters set few bits: "git" alone sets one, so one of the eight words is compared
    // per item instead of all.
    std::vector<std::size_t> parts;  // the signature's words a query needs
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (wanted[i] != 0)
            parts.push_back(i);
    }
    const qint64 today = now.date().toJulianDay();
    std::vector<std::pair<double, const Item *>> matches;
    for (std::size_t index = 0; index < items.size(); ++index) {
        const Signature &signature = signatures[index];
        // Passing this test does not prove a match, but failing it rules one out.
        const bool may_hold = std::all_of(parts.cbegin(), parts.cend(),
                                          [&](std::size_t i) { return (signature[i] & wanted[i]) == wanted[i]; });
        const Item &item = items[index];
        if (may_hold && holds_all(item, words))
            matches.emplace_back(score(item, today), &item);
    }
    const std::size_t kept = std::min<std::size_t>(matches.size(), std::size_t(limit));
    // Only the first `kept` places are sorted, which spares ordering all the matches of a short
    // word. The order among equal ranks is not defined.
    std::partial_sort(matches.begin(), matches.begin() + kept, matches.end(),
                      [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<SuggestionEntry> best;
    for (std::size_t i = 0; i < kept; ++i)
        best.push_back(matches[i].second->entry);
    return best;
}

// A space means a search of several words, so there is nothing to complete. An address equal to
// the typed text is skipped, as it would add nothing.
std::optional<QString> SuggestionIndex::inline_completion(const QString &typed, const QDateTime &now) const
{
    if (typed.isEmpty() || typed.contains(QLatin1Char(' ')))
        return std::nullopt;
    const qint64 today = now.date().toJulianDay();
    const Item *best = nullptr;
    double best_score = -1;
    for (const Item &item : items) {
        if (!item.bare.startsWith(typed, Qt::CaseInsensitive) || item.bare.size() == typed.size())
            continue;
        const double rank = score(item, today);
        // Scores are not below zero, so the starting -1 lets even an unranked item win; among
        // equals the first one stays.
        if (rank > best_score) {
            best = &item;
            best_score = rank;
        }
    }
    if (!best)
        return std::nullopt;
    // The typed letters are kept as they are: "Git" with "github.com/x" gives "Github.com/x", so
    // the text under the cursor does not change.
    return typed + best->bare.mid(typed.size());
}

// The first call starts the reading and returns an index that is still empty; suggestions appear
// as the results arrive. Call it on the GUI thread only, since neither the pointer nor the index
// is guarded.
SuggestionIndex &shared_suggestions()
{
    static SuggestionIndex *index = nullptr;
    if (index)
        return *index;
    index = new SuggestionIndex;
    // The bookmarks and the history may be long: they are read by a thread of
    // its own, with its own store and connection, and handed to the GUI
    // thread as each is read.
    QThread *reader = QThread::create([] {
        std::vector<SuggestionEntry> bookmarks;
        for (const QVariant &record : EnhancedBookmarksManager().get_bookmarks()) {
            const QVariantMap map = record.toMap();
            bookmarks.push_back({map.value(QStringLiteral("url")).toString(),
                                 map.value(QStringLiteral("title")).toString(), 0, QDateTime(), true});
        }
        // The application object lives in the GUI thread, so the queued call runs in that thread's
        // event loop. Bookmarks are posted before the history is read and need not wait for it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [bookmarks = std::move(bookmarks)] { index->add(bookmarks); },
            Qt::QueuedConnection);
        EnhancedHistoryManager history;
        const auto rows = history.get_history(std::numeric_limits<int>::max());
        // When the history cannot be read, the bookmarks already posted remain.
        if (!rows) {
            qCWarning(lcStores) << "no address suggestions from the history:" << history.last_error();
            return;
        }
        std::vector<SuggestionEntry> entries;
        entries.reserve(rows->size());
        for (const HistoryVisit &visit : *rows) {
            QDateTime when = QDateTime::fromString(visit.visit_time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // The text carries no zone and is parsed as local time. This relabels it as UTC
            // without shifting the clock: 12:00:00 stays 12:00:00. A time that cannot be parsed
            // stays invalid, and add() ignores it.
            when.setTimeSpec(Qt::UTC);
            entries.push_back({visit.url, visit.title, visit.visit_count, when, false});
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [entries = std::move(entries)] { index->add(entries); },
            Qt::QueuedConnection);
    });
    // The thread object has no parent, so it is deleted once its work has finished.
    QObject::connect(reader, &QThread::finished, reader, &QObject::deleteLater);
    reader->start(QThread::LowPriority);
    return *index;
}
