// Recording a visit, searching and reading the latest and most visited, at
// 1,000 and at 100,000 stored addresses: a visit and a read of the latest must
// cost about the same however long the history has grown. And
// what a window's GUI thread pays per visit, each visit timed alone (median
// and 99th percentile): writing it itself, as windows once did, against
// handing it to the recorder's thread, as they do now.
#include "stores/enhanced_history_manager.h"
#include "stores/history_recorder.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>
#include <vector>
#include <memory>

namespace {

QString address(int i)
{
    return QStringLiteral("https://site%1.example.com/articles/page-%2").arg(i % 997).arg(i);
}

// One history file per size, filled once through a plain connection.
const QString &history_file(int addresses)
{
    static QTemporaryDir folder;
    static std::map<int, QString> files;
    auto found = files.find(addresses);
    if (found != files.end())
        return found->second;

    const QString path = QDir(folder.path()).filePath(QStringLiteral("history-%1.db").arg(addresses));
    { EnhancedHistoryManager create(path); }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        db.open();
        db.transaction();
        QSqlQuery query(db);
        // Visits a second apart, sites visited from 1 to 50 times.
        query.prepare(QStringLiteral("INSERT INTO history (url, title, visit_time) "
                                     "VALUES (?, ?, datetime('now', ?))"));
        QSqlQuery sites(db);
        sites.prepare(QStringLiteral("INSERT INTO frequent_sites (url, title, visit_count) VALUES (?, ?, ?)"));
        for (int i = 0; i < addresses; ++i) {
            query.addBindValue(address(i));
            query.addBindValue(QStringLiteral("Page %1").arg(i));
            query.addBindValue(QStringLiteral("-%1 seconds").arg(addresses - i));
            query.exec();
            sites.addBindValue(address(i));
            sites.addBindValue(QStringLiteral("Page %1").arg(i));
            sites.addBindValue(1 + (i * 7919) % 50);
            sites.exec();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return files.emplace(addresses, path).first->second;
}

void BM_AddKnownAddress(benchmark::State &state)
{
    const int addresses = int(state.range(0));
    EnhancedHistoryManager manager(history_file(addresses));
    int i = 0;
    for (auto _ : state) {
        if (!manager.add_to_history(address((i++ * 7919) % addresses), QStringLiteral("t")))
            state.SkipWithError("add_to_history failed");
    }
}

void BM_AddNewAddress(benchmark::State &state)
{
    EnhancedHistoryManager manager(history_file(int(state.range(0))));
    static int fresh = 0;
    for (auto _ : state) {
        if (!manager.add_to_history(QStringLiteral("https://new.example.com/%1").arg(fresh++), QStringLiteral("t")))
            state.SkipWithError("add_to_history failed");
    }
}

void BM_SearchHistory(benchmark::State &state)
{
    EnhancedHistoryManager manager(history_file(int(state.range(0))));
    for (auto _ : state) {
        const auto rows = manager.search_history(QStringLiteral("page-4"));
        if (!rows)
            state.SkipWithError("search_history failed");
        benchmark::DoNotOptimize(rows->size());
    }
}

// What the History window and the address bar's suggestions read: the latest
// visits and the most visited sites. It should not grow with the history.
void BM_LatestFirst(benchmark::State &state)
{
    EnhancedHistoryManager manager(history_file(int(state.range(0))));
    for (auto _ : state) {
        const auto rows = manager.get_history(100);
        if (!rows || rows->size() != 100)
            state.SkipWithError("get_history failed");
    }
}

void BM_MostVisited(benchmark::State &state)
{
    EnhancedHistoryManager manager(history_file(int(state.range(0))));
    for (auto _ : state) {
        const auto rows = manager.get_frequent_sites(10);
        if (!rows || rows->size() != 10)
            state.SkipWithError("get_frequent_sites failed");
    }
}

// Each visit timed alone, a page load's worth apart: the recorder's thread
// gets its turn between them, as it does between page loads.
template <typename Record>
void time_each_visit(benchmark::State &state, Record record)
{
    std::vector<double> microseconds;
    int fresh = 0;
    for (auto _ : state) {
        for (int i = 0; i < 300; ++i) {
            const QString url = QStringLiteral("https://gui.example.com/%1").arg(fresh++);
            const auto start = std::chrono::steady_clock::now();
            record(url);
            microseconds.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::sort(microseconds.begin(), microseconds.end());
    state.counters["median_us"] = microseconds[microseconds.size() / 2];
    state.counters["p99_us"] = microseconds[microseconds.size() * 99 / 100];
}

void BM_GuiThread_WritingItself(benchmark::State &state)
{
    EnhancedHistoryManager manager(history_file(int(state.range(0))));
    time_each_visit(state, [&manager](const QString &url) { manager.add_to_history(url, QStringLiteral("t")); });
}

void BM_GuiThread_HandingToRecorder(benchmark::State &state)
{
    HistoryRecorder recorder(history_file(int(state.range(0))));
    time_each_visit(state, [&recorder](const QString &url) { recorder.record(url, QStringLiteral("t")); });
    recorder.flush();
}

}  // namespace

BENCHMARK(BM_AddKnownAddress)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddNewAddress)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GuiThread_WritingItself)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuiThread_HandingToRecorder)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchHistory)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LatestFirst)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MostVisited)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
