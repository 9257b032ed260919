// Moving in from another browser: a Firefox profile of 100,000 history
// visits (on 50,000 addresses) and 5,000 bookmarks, imported as the window
// imports it, from the start to the closing message, the suggestions taught
// afterwards included. Besides the time, "gui_block_max_ms": the longest the
// GUI thread went without handling events meanwhile, as a timer ticking every
// millisecond sees it.
//
// Figures on the development machine (2 cores, Xvfb): see docs/benchmarks.md.
#include "importing/browser_profiles.h"
#include "importing/import_run.h"
#include "settings/data_locations.h"
#include "settings/settings_stores.h"
#include "support/modal_driver.h"
#include "support/other_browsers.h"
#include "support/temporary_home.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int addresses = 50000;
constexpr int visits_per_address = 2;
constexpr int bookmark_count = 5000;
constexpr qint64 start_time = 1700000000;

testsupport::OtherProfile large_profile()
{
    testsupport::OtherProfile profile;
    for (int i = 0; i < addresses; ++i) {
        const QString url = QStringLiteral("https://site%1.example.com/articles/page-%2").arg(i % 997).arg(i);
        profile.visits.push_back({url, QStringLiteral("Article %1").arg(i), {start_time + i, start_time + 2 * i}});
    }
    for (int i = 0; i < bookmark_count; ++i)
        profile.bookmarks.push_back({QStringLiteral("https://bookmarked%1.example.org/").arg(i),
                                     QStringLiteral("Bookmark %1").arg(i),
                                     {QStringLiteral("Folder %1").arg(i % 50)},
                                     {QStringLiteral("tag%1").arg(i % 7)},
                                     start_time + i});
    return profile;
}

// The longest pause between two ticks of a timer that wants to tick every millisecond.
class GapWatch
{
public:
    GapWatch()
    {
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            longest = std::max(longest, since.restart());
        });
        since.start();
        timer.start(1);
    }
    qint64 longest_ms() const { return std::max(longest, since.elapsed()); }

private:
    QTimer timer;
    QElapsedTimer since;
    qint64 longest = 0;
};

void start_empty()
{
    QFile::remove(QDir(app_data_folder()).filePath(QStringLiteral("browser_history.db")));
    stores::open(stores::bookmarks)->clear();
}

void BM_import_firefox_profile(benchmark::State &state)
{
    static const BrowserProfile profile = [] {
        testsupport::write_firefox_profile(QDir::homePath(), QStringLiteral("large"), large_profile());
        return find_browser_profiles(QDir::homePath()).at(0);
    }();
    QDir().mkpath(app_data_folder());
    const QString history = QDir(app_data_folder()).filePath(QStringLiteral("browser_history.db"));
    QWidget window;
    // In the browser the import dialog has just been shown: Qt has loaded
    // what the first dialog of a process needs (some 80 ms here).
    QProgressDialog(QStringLiteral("Warming up"), QString(), 0, 0, &window).show();
    QCoreApplication::processEvents();
    qint64 worst_gap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        start_empty();
        state.ResumeTiming();
        GapWatch gaps;
        testsupport::SeenMessage seen;
        testsupport::accept_next_message_box(&seen);
        auto *run = new ImportRun(
            [](QString *problem) { return read_profile(profile, ImportKinds{}, problem); }, ImportKinds{},
            history, &window);
        run->start(QStringLiteral("Importing"));
        while (!seen.shown)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // The suggestions learn in steps after the message; let them finish.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        worst_gap = std::max(worst_gap, gaps.longest_ms());
        if (!seen.text.startsWith(QStringLiteral("Bookmarks: 5,000 bookmarks imported.")))
            state.SkipWithError(qPrintable(QStringLiteral("unexpected: ") + seen.text));
    }
    state.counters["gui_block_max_ms"] = double(worst_gap);
}
// Wall time of each import; the 300 ms of settling are inside it.
BENCHMARK(BM_import_firefox_profile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char **argv)
{
    testsupport::TemporaryHome home;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
