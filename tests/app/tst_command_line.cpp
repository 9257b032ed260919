// The command line, and one browser per user: a later start hands its
// addresses to the running browser and ends at once.
#include "app/command_line.h"
#include "app/single_instance.h"
#include "support/files.h"
#include "support/test_main.h"
#include "support/test_server.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>

namespace {

// An upper limit in milliseconds for a browser to start and load a page. The waits that use it end
// as soon as their condition holds.
constexpr int start_timeout = 60000;

// Puts the program's name in front, where a real argument list has it, so the tests list only what
// the user would type.
QStringList run_of(const QStringList &arguments)
{
    return QStringList{QStringLiteral("tarnel-browser")} + arguments;
}

}  // namespace

// Tests at two levels: some call the parser directly, the others start the real program and judge
// it by exit code, error text and the pages the test server is asked for. Qt Test runs the slots
// in the order they stand here. The tests with several browsers share one socket path, so each has
// to deal with what an earlier one left there.
class CommandLineTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;
    QTemporaryDir folder;

    // Starts the browser program with `arguments`.
    void start(QProcess &browser, const QStringList &arguments)
    {
        browser.setProgram(QStringLiteral(TARNEL_BROWSER_EXECUTABLE));
        browser.setArguments(arguments);
        // Errors go straight to the test's own error output and cannot be read back from the
        // process. Tests that check the error text therefore start their browser without this
        // helper.
        browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        browser.start();
        QVERIFY(browser.waitForStarted());
    }

private slots:
    // Runs once before the other tests. The row that passes page.html by its bare name relies on
    // this file and on the folder being given to the parser as the working folder.
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(testsupport::write_file(folder.filePath("page.html"), "<title>Local</title>"));
    }

    // Qt Test calls this first and then runs arguments_become_a_request once for each row,
    // matching the two by the _data ending.
    void arguments_become_a_request_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("new_window");
        QTest::addColumn<bool>("private_window");
        QTest::addColumn<QStringList>("addresses");
        // No arguments still make a request, one without addresses.
        QTest::newRow("nothing") << QStringList{} << false << false << QStringList{};
        QTest::newRow("an address") << QStringList{"https://example.org/a"} << false << false
                                    << QStringList{"https://example.org/a"};
        QTest::newRow("a host without scheme") << QStringList{"example.org"} << false << false
                                               << QStringList{"https://example.org"};
        // Text with a space in it is taken as a search, and the space becomes a plus sign in the
        // query.
        QTest::newRow("words are searched") << QStringList{"two words"} << false << false
                                            << QStringList{"https://www.google.com/search?q=two+words"};
        QTest::newRow("a file, from the working folder") << QStringList{"page.html"} << false << false
                                                         << QStringList{"file://" + folder.filePath("page.html")};
        QTest::newRow("private window") << QStringList{"--private-window", "https://example.org/p"} << false
                                        << true << QStringList{"https://example.org/p"};
        QTest::newRow("new window") << QStringList{"--new-window"} << true << false << QStringList{};
        // Only the number of addresses is checked for this row, so the text in its last column is
        // not compared.
        QTest::newRow("after --, an option is an address")
            << QStringList{"--", "--new-window"} << false << false << QStringList{"--new-window"};
    }

    void arguments_become_a_request()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, new_window);
        QFETCH(bool, private_window);
        QFETCH(QStringList, addresses);
        const CommandLine parsed = parse_command_line(run_of(arguments), folder.path());
        // The lines below read through request, so the test has to stop here if the parser gave
        // none.
        QVERIFY(parsed.request);
        QCOMPARE(parsed.request->new_window, new_window);
        QCOMPARE(parsed.request->private_window, private_window);
        QStringList got;
        for (const QUrl &address : parsed.request->addresses)
            got << address.toString();
        // What matters here is that --new-window was counted as one address, while the new_window
        // check above shows that it was not taken as an option.
        if (QTest::currentDataTag() == QLatin1String("after --, an option is an address"))
            QCOMPARE(got.size(), 1);
        else
            QCOMPARE(got, addresses);
    }

    void the_splash_time_can_be_set()
    {
        // Without the option the splash time is 2000 ms. The second case shows that 0 is accepted
        // and that the option is not counted as an address.
        QCOMPARE(parse_command_line(run_of({"https://example.org/"}), folder.path()).splash_ms, 2000);
        const CommandLine parsed = parse_command_line(run_of({"--splash-ms=0", "https://example.org/"}), folder.path());
        QVERIFY(parsed.request);
        QCOMPARE(parsed.splash_ms, 0);
        QCOMPARE(parsed.request->addresses.size(), 1);
    }

    // An empty output_start or error_start means that the stream must be empty. Help and version
    // exit with 0 and write to standard output; wrong options exit with 2 and write to standard
    // error.
    void help_version_and_unknown_options_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("output_start");
        QTest::addColumn<QString>("error_start");
        QTest::newRow("--help") << "--help" << 0 << "Usage: tarnel-browser" << "";
        QTest::newRow("--version") << "--version" << 0 << "Tarnel Browser 2.0\nQt WebEngine " << "";
        QTest::newRow("unknown") << "--bogus" << 2 << "" << "tarnel-browser: unknown option --bogus";
        QTest::newRow("splash time not a number") << "--splash-ms=soon" << 2 << ""
                                                  << "tarnel-browser: --splash-ms takes milliseconds";
        // A valid number can be refused too: 20000 gets the same message as a word.
        QTest::newRow("splash time too long") << "--splash-ms=20000" << 2 << ""
                                              << "tarnel-browser: --splash-ms takes milliseconds";
    }

    void help_version_and_unknown_options()
    {
        QFETCH(QString, option);
        QFETCH(int, exit_code);
        QFETCH(QString, output_start);
        QFETCH(QString, error_start);
        QProcess browser;
        browser.setProgram(QStringLiteral(TARNEL_BROWSER_EXECUTABLE));
        browser.setArguments({option});
        browser.start();
        // The program has to end by itself; one that went on to open a browser would run into this
        // limit.
        QVERIFY(browser.waitForFinished(10000));
        QCOMPARE(browser.exitCode(), exit_code);
        const QString output = QString::fromLocal8Bit(browser.readAllStandardOutput());
        const QString error = QString::fromLocal8Bit(browser.readAllStandardError());
        QVERIFY2(output_start.isEmpty() ? output.isEmpty() : output.startsWith(output_start), qPrintable(output));
        QVERIFY2(error_start.isEmpty() ? error.isEmpty() : error.startsWith(error_start), qPrintable(error));
        // Wrong options get the usage text as well, after the message that error_start has matched
        // at the beginning.
        if (exit_code == 2)
            QVERIFY(error.contains(QLatin1String("Usage: tarnel-browser")));
    }

    // Covers both outcomes of finding a socket: a browser that answers takes over the address, and
    // one that is dead is replaced.
    void a_second_start_hands_over_and_ends()
    {
        QProcess first;
        start(first, {server.titled(QStringLiteral("FirstStart")).toString()});
        // The request shows that the first browser is up, so the second does not race with its
        // start.
        QTRY_VERIFY_WITH_TIMEOUT(server.request_count("/title/FirstStart") > 0, start_timeout);

        QProcess second;
        start(second, {server.titled(QStringLiteral("SecondStart")).toString()});
        QVERIFY(second.waitForFinished(10000));
        // Ending with 0 while its page is still asked for shows that the address reached the
        // running browser.
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(server.request_count("/title/SecondStart") > 0, start_timeout);

        // A browser killed on the spot leaves its socket behind; the next
        // start sees that nobody answers and runs by itself.
        first.kill();
        // The first browser must be really gone before the third starts, or the third could still
        // find it.
        QVERIFY(first.waitForFinished());
        // Makes sure the case is the intended one: a killed process cannot clean up, so the
        // socket's file has to be there still.
        QVERIFY(QFile::exists(single_instance_socket()));
        QProcess third;
        start(third, {server.titled(QStringLiteral("ThirdStart")).toString()});
        QTRY_VERIFY_WITH_TIMEOUT(server.request_count("/title/ThirdStart") > 0, start_timeout);
        // Still running means that the third became the browser itself instead of handing over and
        // ending.
        QCOMPARE(third.state(), QProcess::Running);
        third.kill();
        QVERIFY(third.waitForFinished());
    }

    // The socket's path taken by a folder: a later start cannot hand over,
    // and must not open a second browser on the same profile.
    void one_profile_never_has_two_browsers()
    {
        const QString socket = single_instance_socket();
        // The test before this one kills its last browser and so may leave a socket file, which
        // would keep mkpath from making a folder of that name. The result is not checked, since
        // there may be nothing to remove.
        QFile::remove(socket);
        QVERIFY(QDir().mkpath(socket));
        QProcess first;
        start(first, {server.titled(QStringLiteral("LockedFirst")).toString()});
        QTRY_VERIFY_WITH_TIMEOUT(server.request_count("/title/LockedFirst") > 0, start_timeout);

        QProcess second;
        // Started directly so that its error output can be read below.
        second.start(QStringLiteral(TARNEL_BROWSER_EXECUTABLE), {server.titled(QStringLiteral("LockedSecond")).toString()});
        QVERIFY(second.waitForFinished(start_timeout));
        // Failing to reach the running browser gives 1, unlike the 2 for a wrong option.
        QCOMPARE(second.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(second.readAllStandardError());
        QVERIFY2(said.contains(QLatin1String("already running but cannot be reached")), qPrintable(said));
        // Checked after the second has ended, so it had its whole run in which to ask for the
        // page.
        QCOMPARE(server.request_count("/title/LockedSecond"), 0);
        first.kill();
        QVERIFY(first.waitForFinished());
        // The folder has to go, or the next test's browser would find the socket's path taken as
        // well.
        QVERIFY(QDir(socket).removeRecursively());
    }

    // A frozen browser takes the request but never answers: the later start
    // says so and ends, instead of waiting for good or opening a second one.
    void a_frozen_browser_is_not_waited_for()
    {
        QProcess first;
        start(first, {server.titled(QStringLiteral("FrozenFirst")).toString()});
        QTRY_VERIFY_WITH_TIMEOUT(server.request_count("/title/FrozenFirst") > 0, start_timeout);
        // The page may be loaded before the socket is there, and a browser stopped that early
        // could not be found by the second.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(single_instance_socket()), start_timeout);
        // SIGSTOP cannot be caught or ignored. The system still accepts connections on a listening
        // socket of a stopped process, but nothing in it runs to answer them.
        QVERIFY(::kill(pid_t(first.processId()), SIGSTOP) == 0);

        QProcess second;
        second.start(QStringLiteral(TARNEL_BROWSER_EXECUTABLE), {server.titled(QStringLiteral("FrozenSecond")).toString()});
        // The result is kept and checked only after SIGCONT, because a failing QVERIFY returns at
        // once and would leave the first browser stopped.
        const bool ended = second.waitForFinished(start_timeout);
        ::kill(pid_t(first.processId()), SIGCONT);
        QVERIFY(ended);
        QCOMPARE(second.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(second.readAllStandardError());
        QVERIFY2(said.contains(QLatin1String("did not answer")), qPrintable(said));
        first.kill();
        QVERIFY(first.waitForFinished());
        // The first browser ran again between SIGCONT and the kill, so this also covers the
        // request it had been left with.
        QCOMPARE(server.request_count("/title/FrozenSecond"), 0);
    }
};

// The class with Q_OBJECT is declared in a source file, so its moc output is included below.
TARNEL_TEST_MAIN(CommandLineTest)
#include "tst_command_line.moc"
