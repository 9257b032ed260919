// Recording a visit and searching, at 1,000 and at 100,000 stored addresses:
// a visit must cost about the same however long the history has grown.
#include "stores/enhanced_history_manager.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <map>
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
        query.prepare(QStringLiteral("INSERT INTO history (url, title) VALUES (?, ?)"));
        for (int i = 0; i < addresses; ++i) {
            query.addBindValue(address(i));
            query.addBindValue(QStringLiteral("Page %1").arg(i));
            query.exec();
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

}  // namespace

BENCHMARK(BM_AddKnownAddress)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddNewAddress)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchHistory)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
