/*
 * Checks three pure helpers behind downloads through tables of input and expected output: the text
 * for a size, the first free path for a name, and the cleaning of a name suggested by a site. Each
 * _data slot fills the rows and the slot of the same name runs once per row. No file is touched,
 * since the question whether a path is taken is passed in as a function.
 */
#include "downloads/download_rules.h"
#include "support/test_main.h"

#include <QSet>

class DownloadRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void sizes_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0.0 B";
        QTest::newRow("1023 B") << 1023.0 << "1023.0 B";
        // The unit steps up at exactly 1024, not above it: 1023 stays in bytes and 1024 becomes
        // 1.0 KB.
        QTest::newRow("1024 B") << 1024.0 << "1.0 KB";
        QTest::newRow("1536 B") << 1536.0 << "1.5 KB";
        // Rates are formatted by the same function, so a value below one byte has to keep its
        // decimal.
        QTest::newRow("a fraction of a byte per second") << 0.4 << "0.4 B";
        QTest::newRow("5 MB") << 5.0 * 1024 * 1024 << "5.0 MB";
        QTest::newRow("1024 GB") << 1024.0 * 1024 * 1024 * 1024 << "1.0 TB";
        // TB is the last unit, so the number grows past 1024 instead of moving on.
        QTest::newRow("beyond TB stays TB") << 4096.0 * 1024 * 1024 * 1024 * 1024 << "4096.0 TB";
    }

    void sizes()
    {
        QFETCH(double, bytes);
        QFETCH(QString, text);
        QCOMPARE(format_size(bytes), text);
    }

    void free_names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free plain name") << "report.pdf" << QStringList{} << "/d/report.pdf";
        QTest::newRow("one taken") << "report.pdf" << QStringList{"/d/report.pdf"} << "/d/report (1).pdf";
        // Counting starts at 1 and goes up until a path is free: with the plain name and (1)
        // taken, (2) is next.
        QTest::newRow("two taken") << "report.pdf" << QStringList{"/d/report.pdf", "/d/report (1).pdf"}
                                   << "/d/report (2).pdf";
        QTest::newRow("no dot") << "README" << QStringList{"/d/README"} << "/d/README (1)";
        // A dot in first place does not start an extension. Otherwise the number would land in
        // front of it, as " (1).profile".
        QTest::newRow("leading dot only") << ".profile" << QStringList{"/d/.profile"} << "/d/.profile (1)";
        QTest::newRow("last dot starts the extension") << "archive.tar.gz" << QStringList{"/d/archive.tar.gz"}
                                                       << "/d/archive.tar (1).gz";
        // "%2" would be a placeholder to QString::arg, so a path built by filling in a pattern
        // holding the name could lose it.
        QTest::newRow("percent signs stay text") << "x%2y.txt" << QStringList{"/d/x%2y.txt"} << "/d/x%2y (1).txt";
        QTest::newRow("download") << "download" << QStringList{"/d/download"} << "/d/download (1)";
    }

    void free_names()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        const QSet<QString> used(taken.begin(), taken.end());
        // The set plays the folder. The lambda captures it by reference, which is fine because it
        // is used only during the call.
        QCOMPARE(free_file_path("/d", name, [&used](const QString &path) { return used.contains(path); }), expected);
    }

    void suggested_names_stay_plain_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "report.pdf" << "report.pdf";
        QTest::newRow("empty") << "" << "download";
        // Only the part after the last slash or backslash survives, so a suggested name cannot
        // lead out of the folder.
        QTest::newRow("climbing out") << "../../x" << "x";
        QTest::newRow("a folder part") << "a/b" << "b";
        QTest::newRow("an absolute path") << "/etc/passwd" << "passwd";
        QTest::newRow("backslashes") << "..\\..\\evil.exe" << "evil.exe";
        QTest::newRow("only dots") << ".." << "download";
        QTest::newRow("control characters") << QString("a\nb\tc\x01.txt") << "abc.txt";
        // The part after the last slash is empty here, which falls back to "download" just like an
        // empty name.
        QTest::newRow("trailing slash") << "dir/" << "download";
        QTest::newRow("a dot file is kept") << ".profile" << ".profile";
    }

    void suggested_names_stay_plain()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, name);
        QCOMPARE(safe_file_name(suggested), name);
    }
};

TARNEL_TEST_MAIN(DownloadRulesTest)
#include "tst_download_rules.moc"
