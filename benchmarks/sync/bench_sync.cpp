// Sync with a local WebDAV server (rclone on loopback): the first sync of a
// profile with 5,000 bookmarks and 100,000 visited addresses, then a sync
// after one new bookmark, with the requests it made besides the listing.
//
// Figures on the development machine (2 cores): see docs/benchmarks.md.
#include "app/application_identity.h"
#include "stores/enhanced_bookmarks_manager.h"
#include "stores/enhanced_history_manager.h"
#include "support/temporary_home.h"
#include "support/webdav_server.h"
#include "sync/profile_records.h"
#include "sync/sync_engine.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>

namespace {

constexpr int bookmark_count = 5000;
constexpr int visit_count = 100000;

void fill_profile()
{
    QList<QVariantMap> bookmarks;
    for (int i = 0; i < bookmark_count; ++i)
        bookmarks.append({{QStringLiteral("url"), QStringLiteral("https://bookmarked%1.example.org/").arg(i)},
                          {QStringLiteral("title"), QStringLiteral("Bookmark %1").arg(i)},
                          {QStringLiteral("folder"), QStringLiteral("Folder %1").arg(i % 50)},
                          {QStringLiteral("tags"), QStringLiteral("tag%1").arg(i % 7)},
                          {QStringLiteral("time"), QStringLiteral("2026-12-01T10:00:00")}});
    EnhancedBookmarksManager().apply_changes(bookmarks, {});
    std::vector<HistoryVisit> visits;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Visits lie 30 seconds apart, going back from now: the last, i = 99,999, is 2,999,970 seconds
    // or nearly 35 days old. The visit counts run from 1 to 5.
    for (int i = 0; i < visit_count; ++i)
        visits.push_back({QStringLiteral("https://site%1.example.com/articles/page-%2").arg(i % 997).arg(i),
                          QStringLiteral("Article %1").arg(i),
                          now.addSecs(-i * 30).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), 1 + i % 5});
    EnhancedHistoryManager().merge_visits(visits, [](int) { return true; });
}

struct Setup
{
    testsupport::WebDavServer server;
    ProfileRecords records;
    // Empty until setup() has filled the profile; it is then made from `records`, which has to
    // exist first.
    std::unique_ptr<SyncEngine> engine;
    SyncAccount account;
};

Setup &setup()
{
    // Made on the first call, so both benchmarks work with the same server, account and engine. It
    // is held by a pointer that is never deleted: a plain static object would be destroyed after
    // main() returns, when the QApplication is already gone.
    static Setup *made = [] {
        auto *s = new Setup;
        fill_profile();
        s->engine = std::make_unique<SyncEngine>(s->records, QDir::home().filePath(QStringLiteral("sync-state")));
        s->account = {s->server.url(QStringLiteral("bench/")), testsupport::WebDavServer::user,
                      testsupport::WebDavServer::password, QStringLiteral("benchmark passphrase"),
                      QStringLiteral("0123456789abcdef"), QStringLiteral("Bench"), {}, 90};
        s->account.kinds.logins = false;  // no keyring here
        return s;
    }();
    return *made;
}

// Both benchmarks use manual time, so the seconds set here are the time they report; work outside
// this function does not count.
SyncOutcome timed_sync(benchmark::State &state, Setup &s)
{
    QElapsedTimer timer;
    timer.start();
    const SyncOutcome outcome = s.engine->run(s.account);
    state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    // SkipWithError only marks the run as failed and does not leave the function, so the outcome
    // is still returned and the callers go on with it.
    if (!outcome.ok)
        state.SkipWithError(qPrintable(outcome.problem));
    return outcome;
}

// Setup comes before the loop, and there is a single iteration because a second one would find the
// records already on the server. Registered first, it also runs first, which is what leaves the
// next benchmark only one new bookmark to send.
void first_sync(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state)
        state.counters["records_sent"] = timed_sync(state, s).records_sent;
}
BENCHMARK(first_sync)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void sync_after_one_bookmark(benchmark::State &state)
{
    Setup &s = setup();
    int round = 0;
    double requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // `round` gives each iteration an address of its own, new1 to new10, so there is a new
        // bookmark to sync each time.
        EnhancedBookmarksManager().add_bookmark(QStringLiteral("https://new%1.example.net/").arg(++round),
                                                QStringLiteral("New"));
        const int before = s.engine->requests_made();
        state.ResumeTiming();
        timed_sync(state, s);
        // The counter runs on over the engine's whole life, so only the difference counts: from 12
        // before to 17 after makes 5 requests, 4 without the listing.
        requests += s.engine->requests_made() - before - 1;  // the listing aside
    }
    state.counters["requests_beyond_listing"] = requests / double(state.iterations());
}
BENCHMARK(sync_after_one_bookmark)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    // Made before the application and, as locals go in reverse order, destroyed after it. The
    // identity is set before the benchmarks run, since the first of them to call setup() opens the
    // stores.
    testsupport::TemporaryHome home;
    QApplication app(argc, argv);
    set_application_identity();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
