// What `cmake --install` gives the desktop: a valid menu entry that opens
// web addresses, and the browser's icon in every size.
#include "support/files.h"
#include "support/test_main.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// Runs the real install step once, into a temporary prefix, and then lets the tests look at the
// files below that folder. The prefix is a member so that it outlives the single tests; Qt Test
// calls initTestCase first and skips the tests if it fails.
class DesktopEntryTest : public QObject
{
    Q_OBJECT

    QTemporaryDir prefix;

    // Standard error is merged into the returned text, so a failing check can print the program's
    // complaints. The exit code is written only once the program has finished; after a timeout the
    // caller's value stays, which is why callers start it at -1. A crash also gives -1.
    static QString run(const QString &program, const QStringList &arguments, int *exit_code)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(120000))
            return QStringLiteral("did not finish");
        *exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromLocal8Bit(process.readAll());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(prefix.isValid());
        int code = -1;
        const QString output = run(QStringLiteral(TARNEL_CMAKE_COMMAND),
                                   {"--install", TARNEL_BUILD_FOLDER, "--prefix", prefix.path()}, &code);
        QVERIFY2(code == 0, qPrintable(output));
    }

    void the_installed_entry_validates()
    {
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        QVERIFY2(!validator.isEmpty(), "desktop-file-validate is missing (package desktop-file-utils)");
        const QString entry = QDir(prefix.path()).filePath("share/applications/tarnel-browser.desktop");
        int code = -1;
        const QString output = run(validator, {entry}, &code);
        // The validator must also be silent: a warning with exit code 0 still fails here.
        QVERIFY2(code == 0 && output.trimmed().isEmpty(), qPrintable(output));

        const QString text = QString::fromUtf8(testsupport::read_file(entry));
        // The line breaks on both sides pin the whole line, so an extra argument after %U would
        // not match.
        QVERIFY(text.contains(QLatin1String("\nExec=tarnel-browser %U\n")));
        QVERIFY(text.contains(QLatin1String("\nGenericName=Web Browser\n")));
        for (const char *type : {"text/html;", "x-scheme-handler/http;", "x-scheme-handler/https;"})
            QVERIFY2(text.contains(QLatin1String(type)), type);
        QVERIFY(text.contains(QLatin1String("Name=New Window")));
        QVERIFY(text.contains(QLatin1String("Name=New Private Window")));
    }

    void the_program_and_its_icons_are_installed()
    {
        const QDir root(prefix.path());
        QVERIFY(QFileInfo(root.filePath("bin/tarnel-browser")).isExecutable());
        QVERIFY(root.exists("share/icons/hicolor/scalable/apps/tarnel-browser.svg"));
        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            const QString png = root.filePath(
                QStringLiteral("share/icons/hicolor/%1x%1/apps/tarnel-browser.png").arg(size));
            // A missing or unreadable PNG loads as a null image of size 0 by 0, so this covers
            // existence too.
            QCOMPARE(QImage(png).size(), QSize(size, size));
        }
    }
};

TARNEL_TEST_MAIN(DesktopEntryTest)
#include "tst_desktop_entry.moc"
