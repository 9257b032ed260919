// Address-bar suggestions over 100,000 history entries and 5,000 bookmarks:
// one query per keystroke, for one, two and three typed words. Prints the
// median and the 99th percentile of a query, then Google Benchmark's means.
#include "stores/suggestion_index.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// Taken once at start-up and used both to date the visits and as the time of each query, so the
// entries keep the same ages through the whole run.
const QDateTime now = QDateTime::currentDateTimeUtc();

// The fixed seed gives each run the same sequence. Vocabulary, index and typed words all draw from
// this one engine, so one more draw, or a different order of calls, changes the data made after
// it.
std::mt19937 &random_engine()
{
    static std::mt19937 engine(42);
    return engine;
}

// Some 5,000 words of two to four syllables, as many as the pages of a real
// history use in their addresses and titles.
const QStringList &vocabulary()
{
    // Built on the first call. Words are not checked for repeats, so the list can hold the same
    // word more than once.
    static const QStringList words = [] {
        const QStringList syllables{"ka", "lo", "mer", "tin", "sa", "ber", "dor", "ni", "pa", "ru", "vel", "ko",
                                    "an", "te", "gor", "li", "mon", "sel", "tra", "qui", "zen", "fa", "ho", "ste"};
        std::uniform_int_distribution<int> syllable(0, syllables.size() - 1);
        std::uniform_int_distribution<int> count(2, 4);
        QStringList list;
        for (int i = 0; i < 5000; ++i) {
            QString word;
            // The number of syllables is drawn once, in the loop's initialiser; only the syllables
            // are drawn on each pass.
            for (int s = count(random_engine()); s > 0; --s)
                word += syllables.at(syllable(random_engine()));
            list << word;
        }
        return list;
    }();
    return words;
}

QString word()
{
    return vocabulary().at(std::uniform_int_distribution<int>(0, vocabulary().size() - 1)(random_engine()));
}

// Both the percentiles and the benchmarks read this one index; a size above zero tells later calls
// that it is filled already.
SuggestionIndex &filled_index()
{
    static SuggestionIndex index;
    if (index.size() > 0)
        return index;
    std::vector<SuggestionEntry> entries;
    std::uniform_int_distribution<int> visits(1, 40);
    std::uniform_int_distribution<int> days(0, 400);
    for (int i = 0; i < 100000; ++i) {
        const QString url = QStringLiteral("https://www.%1-%2.example.com/%3/%4/page-%5")
                                .arg(word(), QString::number(i % 3000), word(), word(), QString::number(i));
        entries.push_back({url, word() + QLatin1Char(' ') + word() + QStringLiteral(" – ") + word(),
                           visits(random_engine()), now.addDays(-days(random_engine())), false});
    }
    for (int i = 0; i < 5000; ++i) {
        // Bookmarks get a count of zero and an invalid date, and the last field, false for the
        // history entries, is true.
        entries.push_back({QStringLiteral("https://bookmark-%1.example.org/%2").arg(i).arg(word()),
                           word() + QLatin1Char(' ') + word(), 0, QDateTime(), true});
    }
    index.add(entries);
    return index;
}

// What a person types: the first three to six letters of each word.
QString typed_words(int count)
{
    QStringList words;
    std::uniform_int_distribution<int> length(3, 6);
    // A word shorter than the drawn length is used whole: "kalo" with a length of 6 stays "kalo".
    for (int i = 0; i < count; ++i)
        words << word().left(length(random_engine()));
    return words.join(QLatin1Char(' '));
}

void query(benchmark::State &state)
{
    // The index and the typed texts are made before the loop over the state, so neither counts in
    // the measured time.
    SuggestionIndex &index = filled_index();
    std::vector<QString> typed;
    for (int i = 0; i < 200; ++i)
        typed.push_back(typed_words(int(state.range(0))));
    // The 200 texts are used in turn, and the modulo starts over: the 201st iteration repeats the
    // first text.
    std::size_t next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(index.query(typed[next++ % typed.size()], now));
}

void print_percentiles()
{
    SuggestionIndex &index = filled_index();
    for (int words = 1; words <= 3; ++words) {
        std::vector<double> ms;
        for (int i = 0; i < 1000; ++i) {
            const QString typed = typed_words(words);
            QElapsedTimer timer;
            timer.start();
            benchmark::DoNotOptimize(index.query(typed, now));
            ms.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        // Reads the sorted times by position: of 1,000 queries, entry 500 is the median and entry
        // 990 the 99th percentile.
        std::printf("%d word(s): median %.2f ms, p99 %.2f ms over %zu queries\n", words, ms[ms.size() / 2],
                    ms[ms.size() * 99 / 100], ms.size());
    }
}

}  // namespace

BENCHMARK(query)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

int main(int argc, char *argv[])
{
    // Runs ahead of Google Benchmark, so the percentiles are printed whatever benchmark filter is
    // given, and the index is already filled when the benchmarks start.
    print_percentiles();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
