/*
 * Checks the figures behind the Tab Memory window without starting a browser. Text in the format
 * of Linux's smaps_rollup and stat files goes through the two parsers, then through a sampler that
 * reads it from a temporary directory and works out processor use between two readings. The last
 * test feeds ready figures and a list of tabs to the function that sorts them and words them for
 * display.
 */
#include "tools/process_figures.h"
#include "tools/tab_memory_rows.h"
#include "support/files.h"
#include "support/test_main.h"

#include <QDir>
#include <QTemporaryDir>

#include <unistd.h>

using namespace testsupport;

namespace {

const QString dash = QStringLiteral("—");

// Builds a stat line whose 14th and 15th fields are the user and system ticks. The name goes
// between the parentheses unescaped, as the kernel writes it.
QByteArray stat_line(const QByteArray &name, quint64 user, quint64 system)
{
    return "4242 (" + name + ") S 1 4242 4242 0 -1 4194560 500 0 0 0 " + QByteArray::number(user) + ' '
        + QByteArray::number(system) + " 0 0 20 0 1 0 100 1000 10\n";
}

}  // namespace

class TabMemoryRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void reads_pss_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("kb");  // -1: none
        QTest::newRow("rollup") << QByteArray("55d0-7ffe ---p 00000000 00:00 0 [rollup]\nRss:  120000 kB\n"
                                              "Pss:   81234 kB\nPss_Anon: 70000 kB\n")
                                << qint64(81234);
        // A parser that matched just the first three letters would return 70000 here.
        QTest::newRow("Pss_Anon alone is not Pss") << QByteArray("Pss_Anon: 70000 kB\n") << qint64(-1);
        QTest::newRow("no unit") << QByteArray("Pss: 81234\n") << qint64(-1);
        QTest::newRow("empty: the process is gone") << QByteArray() << qint64(-1);
    }

    void reads_pss()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, kb);
        QCOMPARE(pss_kb_from_smaps_rollup(text).value_or(-1), kb);
    }

    void reads_cpu_ticks_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("ticks");  // -1: none
        QTest::newRow("plain name") << stat_line("QtWebEngineProc", 300, 45) << qint64(345);
        // The name itself holds a closing parenthesis, so fields must be counted from the last
        // one. Counted from the first, the 14th and 15th would be 500 and 0, giving 500 instead of
        // 7 + 3 = 10.
        QTest::newRow("name with spaces and parentheses") << stat_line("a) S 1 2 (b", 7, 3) << qint64(10);
        QTest::newRow("cut short") << QByteArray("4242 (x) S 1 2 3") << qint64(-1);
        // Long enough to have a 14th and 15th field, yet refused because no parentheses mark the
        // name.
        QTest::newRow("no name") << QByteArray("4242 S 1 2 3 4 5 6 7 8 9 10 11 12 13") << qint64(-1);
    }

    void reads_cpu_ticks()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, ticks);
        const auto read = cpu_ticks_from_stat(text);
        // Both sides are brought to qint64 because QCOMPARE wants matching types.
        QCOMPARE(read ? qint64(*read) : qint64(-1), ticks);
    }

    void sampler_gives_the_share_of_a_processor_since_the_last_reading()
    {
        QTemporaryDir proc;
        const QString process = proc.filePath(QStringLiteral("4242"));
        QVERIFY(QDir().mkpath(process));
        // Ticks per second depend on the system, so the test asks for the number instead of
        // assuming 100.
        const long hz = ::sysconf(_SC_CLK_TCK);
        auto now = std::chrono::steady_clock::now();
        // The clock captures now by reference: moving the variable on moves the sampler's time,
        // with no real waiting.
        ProcessSampler sampler(proc.path(), [&now] { return now; });

        QVERIFY(write_file(process + "/smaps_rollup", "Pss: 2048 kB\n"));
        QVERIFY(write_file(process + "/stat", stat_line("renderer", 100, 0)));
        const auto first = sampler.sample({4242, 5555});
        QCOMPARE(first.value(4242).pss_kb.value_or(-1), qint64(2048));
        QVERIFY(!first.value(4242).cpu_percent);  // nothing to compare with yet
        QVERIFY(!first.value(5555).pss_kb);       // no such process

        now += std::chrono::seconds(2);
        // With 100 ticks a second, the total goes from 100 to 150 + 50 = 200. Those 100 ticks are
        // one second of work, and both counts must be added to reach it.
        QVERIFY(write_file(process + "/stat", stat_line("renderer", 100 + quint64(hz) / 2, quint64(hz) / 2)));
        const auto second = sampler.sample({4242});
        QVERIFY(second.value(4242).cpu_percent);
        QCOMPARE(qRound(*second.value(4242).cpu_percent), 50);  // one second of work in two
    }

    void rows_most_memory_first_with_shared_renderers_named()
    {
        // Deliberately not in order of memory. The sleeping tab has process 0, and the two heavy
        // ones share process 20.
        const std::vector<TabMemoryInput> tabs{
            {QStringLiteral("Light"), QUrl(QStringLiteral("http://light.test/")), 10, TabLife::active},
            {QStringLiteral("Sleeping"), QUrl(QStringLiteral("http://sleep.test/a")), 0, TabLife::asleep},
            {QStringLiteral("Heavy"), QUrl(QStringLiteral("http://heavy.test/x")), 20, TabLife::frozen},
            {QStringLiteral("Heavy too"), QUrl(QStringLiteral("http://heavy.test/y")), 20, TabLife::active},
        };
        QHash<qint64, ProcessFigures> processes;
        processes[10] = {1024, 2.26};
        // Memory is known but processor use is not, as after a first reading; the row then shows
        // "…" and not a dash.
        processes[20] = {300 * 1024, std::nullopt};
        const auto rows = tab_memory_rows(tabs, processes);

        QStringList order;
        for (const TabMemoryRow &row : rows)
            order << row.title;
        QCOMPARE(order, (QStringList{"Heavy", "Heavy too", "Light", "Sleeping"}));
        QCOMPARE(rows[0].site, QStringLiteral("heavy.test"));
        QCOMPARE(rows[0].process, QStringLiteral("20 (shared by 2 tabs)"));
        // 300 * 1024 kB divided by 1024 is 300.0 MB: the whole process, not split between its two
        // tabs.
        QCOMPARE(rows[0].memory, QStringLiteral("300.0 MB"));
        QCOMPARE(rows[0].cpu, QStringLiteral("…"));
        QCOMPARE(rows[0].state, QStringLiteral("Frozen"));
        QCOMPARE(rows[2].process, QStringLiteral("10"));
        QCOMPARE(rows[2].memory, QStringLiteral("1.0 MB"));
        QCOMPARE(rows[2].cpu, QStringLiteral("2.3 %"));
        // The index refers to the input list, where Light came first, so a sorted row still leads
        // back to its tab.
        QCOMPARE(rows[2].tab, std::size_t(0));
        QCOMPARE(rows[3].state, QStringLiteral("Asleep"));
        // Without a process the row shows dashes, not zeros, and comes last.
        QCOMPARE((QStringList{rows[3].process, rows[3].memory, rows[3].cpu}), (QStringList{dash, dash, dash}));
    }
};

TARNEL_TEST_MAIN(TabMemoryRowsTest)
#include "tst_tab_memory_rows.moc"
