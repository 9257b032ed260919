/*
 * Runs PerformanceMonitor on fake counters, and LinuxStatsSource on files written to a temporary
 * directory, so no result depends on the machine's load. A CPU figure comes from the difference
 * between two readings about a second apart. FakeSource counts its readings, which lets the tests
 * tell whether a second was opened, closed or never begun. The monitor owns its source; tests that
 * need the count keep a raw pointer, valid as long as the monitor lives.
 */
#include "app/number_text.h"
#include "tools/linux_stats_source.h"
#include "tools/performance_monitor.h"
#include "support/files.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>

namespace {

// Counts its readings; the counters move by fixed steps.
class FakeSource : public SystemStatsSource
{
public:
    explicit FakeSource(bool is_available) : is_available(is_available) {}
    bool available() override { return is_available; }
    std::optional<CpuTimes> cpu_times() override
    {
        // The first reading is 75 idle of 100 and the second 150 of 200. The difference is 75 idle
        // of 100, so any two successive readings give 25 % busy.
        const int n = ++cpu_reads;
        return CpuTimes{unsigned(n) * 75, unsigned(n) * 100};  // 25 % busy
    }
    std::optional<double> memory_usage() override { return 40.0; }

    const bool is_available;
    // Atomic because the monitor's thread raises it while the test's thread reads it.
    std::atomic<int> cpu_reads{0};
};

}  // namespace

class PerformanceMonitorTest : public QObject
{
    Q_OBJECT

private slots:
    void label_numbers_data()
    {
        QTest::addColumn<double>("usage");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 5.0 << "5.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("half") << 12.5 << "12.5";
        QTest::newRow("hundred") << 100.0 << "100.0";
        // The text must be the shortest that reads back as the same double, so all 17 digits stay,
        // while 0.1 stays "0.1".
        QTest::newRow("shortest round trip") << 33.333333333333336 << "33.333333333333336";
        QTest::newRow("one tenth") << 0.1 << "0.1";
        // A number in exponent form gets no ".0", unlike the whole numbers above.
        QTest::newRow("large") << 1e20 << "1e+20";
        QTest::newRow("infinite") << qInf() << "inf";
    }

    void label_numbers()
    {
        QFETCH(double, usage);
        QFETCH(QString, text);
        QCOMPARE(shortest_number_text(usage), text);
    }

    void samples_arrive_cpu_first()
    {
        auto *source = new FakeSource(true);
        PerformanceMonitor monitor{std::unique_ptr<SystemStatsSource>(source)};
        QStringList order;
        // With this as the context object the lambda runs in the test's thread, through its event
        // loop, so order needs no lock.
        connect(&monitor, &PerformanceMonitor::cpuUsageChanged, this,
                [&order](double v) { order << QStringLiteral("cpu %1").arg(v); });
        connect(&monitor, &PerformanceMonitor::memoryUsageChanged, this,
                [&order](double v) { order << QStringLiteral("memory %1").arg(v); });
        monitor.start();
        QTRY_VERIFY_WITH_TIMEOUT(order.size() >= 2, 10000);
        monitor.stop();
        // Further samples may arrive before stop() takes effect, so only the first pair is
        // compared.
        QCOMPARE(order.mid(0, 2), (QStringList{"cpu 25", "memory 40"}));
    }

    // Figures finer than the labels need would change them every second.
    void figures_are_whole_percents_of_cpu_and_tenths_of_memory()
    {
        struct Fine : FakeSource
        {
            Fine() : FakeSource(true) {}
            std::optional<CpuTimes> cpu_times() override
            {
                const int n = ++cpu_reads;
                // Between readings 2003 of 3000 ticks are idle, leaving 997 busy: 33.23 %, rounded
                // to 33. The memory figure 41.26 becomes 41.3.
                return CpuTimes{unsigned(n) * 2003, unsigned(n) * 3000};  // 33.23 % busy
            }
            std::optional<double> memory_usage() override { return 41.26; }
        };
        PerformanceMonitor monitor{std::make_unique<Fine>()};
        QSignalSpy cpu(&monitor, &PerformanceMonitor::cpuUsageChanged);
        QSignalSpy memory(&monitor, &PerformanceMonitor::memoryUsageChanged);
        monitor.start();
        // Waiting for memory is enough, as the CPU figure of the same sample is sent before it.
        QTRY_VERIFY_WITH_TIMEOUT(!memory.isEmpty(), 10000);
        monitor.stop();
        QCOMPARE(cpu.first().first().toDouble(), 33.0);
        QCOMPARE(memory.first().first().toDouble(), 41.3);
    }

    void stop_cuts_the_measured_second_short()
    {
        auto *source = new FakeSource(true);
        PerformanceMonitor monitor{std::unique_ptr<SystemStatsSource>(source)};
        QSignalSpy cpu(&monitor, &PerformanceMonitor::cpuUsageChanged);
        monitor.start();
        // The first reading opens the second, so stop() lands while the monitor waits to take the
        // closing one.
        QTRY_VERIFY(source->cpu_reads >= 1);  // inside the first second
        monitor.stop();
        // Checked without a wait: stop() must not return before the thread has ended.
        QVERIFY(monitor.isFinished());
        // The interrupted second gives no reading.
        QCoreApplication::processEvents();
        QCOMPARE(cpu.size(), 0);
        // A count of 2 would mean that the closing reading was still taken after the stop.
        QCOMPARE(source->cpu_reads.load(), 1);
    }

    // A minimised or hidden window's monitor reads nothing until it shows.
    void a_paused_monitor_reads_nothing_until_resumed()
    {
        auto *source = new FakeSource(true);
        PerformanceMonitor monitor{std::unique_ptr<SystemStatsSource>(source)};
        QSignalSpy cpu(&monitor, &PerformanceMonitor::cpuUsageChanged);
        // Paused before start(), so that the thread cannot slip in a first reading.
        monitor.set_paused(true);
        monitor.start();
        // Longer than two sampling periods, so a monitor that ignored the pause would have
        // reported.
        QVERIFY(!cpu.wait(2500));
        QCOMPARE(source->cpu_reads.load(), 0);
        monitor.set_paused(false);
        QVERIFY(cpu.wait(5000));
        // One reading opens a second and closes it; the next second needs one more.
        QVERIFY(cpu.wait(5000));
        // The reading that closes the first second also opens the next. Two separate readings per
        // figure would make 4.
        QCOMPARE(source->cpu_reads.load(), 3);
        monitor.set_paused(true);
        // Taken after pausing; from here neither the count nor the signals may move, even if a
        // second was under way.
        const int reads = source->cpu_reads;
        QVERIFY(!cpu.wait(2500));
        QCOMPARE(source->cpu_reads.load(), reads);
        monitor.stop();  // a paused monitor stops at once as well
        QVERIFY(monitor.isFinished());
    }

    void stop_before_start_and_twice()
    {
        PerformanceMonitor monitor{std::make_unique<FakeSource>(true)};
        // No thread exists yet, so stop() must return without waiting for one to end.
        monitor.stop();
        monitor.stop();
        // stop() is final: start() does not set the flag again, so the thread finds it cleared and
        // leaves.
        QVERIFY(!monitor.running);
        monitor.start();  // a stopped monitor ends at once
        QVERIFY(monitor.wait(5000));
    }

    void an_unavailable_source_reports_nothing()
    {
        auto *source = new FakeSource(false);
        PerformanceMonitor monitor{std::unique_ptr<SystemStatsSource>(source)};
        QSignalSpy cpu(&monitor, &PerformanceMonitor::cpuUsageChanged);
        monitor.start();
        QVERIFY(!cpu.wait(1500));
        monitor.stop();
        QCOMPARE(source->cpu_reads.load(), 0);
    }

    void linux_figures_are_read_from_proc_files()
    {
        QTemporaryDir proc;
        // A failed QVERIFY in here returns from the lambda only; the failure is recorded but the
        // test goes on.
        const auto write = [&proc](const char *name, const QByteArray &text) {
            QVERIFY(testsupport::write_file(QDir(proc.path()).filePath(QLatin1String(name)), text));
        };
        // Idle is the fourth and fifth figures together, 700 + 100 = 800, and the first line adds
        // up to 1000. The cpu0 line must not be added in.
        write("stat", "cpu  100 0 100 700 100 0 0 0 0 0\ncpu0 1 2 3 4\n");
        // Usage is taken from MemAvailable: (1000 - 250) / 1000 is 75 %. MemFree would give 90 %.
        write("meminfo", "MemTotal:       1000 kB\nMemFree:         100 kB\nMemAvailable:    250 kB\n");
        LinuxStatsSource source(proc.path());
        QVERIFY(source.available());
        const auto before = source.cpu_times();
        QCOMPARE(before->total, 1000ULL);
        QCOMPARE(before->idle, 800ULL);
        QCOMPARE(*source.memory_usage(), 75.0);
        // Idle grows by 50 and the total by 200, so 150 of 200 ticks were busy.
        QCOMPARE(cpu_usage_between({800, 1000}, {850, 1200}), 75.0);
        // Equal readings leave a total difference of zero, which must give 0 and not a division by
        // zero.
        QCOMPARE(cpu_usage_between({800, 1000}, {800, 1000}), 0.0);

        QVERIFY(!LinuxStatsSource(QDir(proc.path()).filePath("missing")).available());
    }
};

TARNEL_TEST_MAIN(PerformanceMonitorTest)
#include "tst_performance_monitor.moc"
