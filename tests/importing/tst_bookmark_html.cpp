/*
 * Checks writing bookmarks to the Netscape bookmark HTML format and reading them back. One test
 * sends records out and in again and compares them field by field; the others read a sample file,
 * input that must be refused and a file nested extremely deep. Reading gives bookmarks plus a
 * count of skipped ones, or no value and a reason. The read helper turns a refusal into a warning
 * and an empty result, so tests check the number of bookmarks before they index into them.
 */
#include "importing/bookmark_html.h"
#include "importing/bookmark_records.h"
#include "stores/bookmark_time.h"
#include "support/test_main.h"

#include <QDateTime>
#include <QFile>

namespace {

// Uses the program's own formatter for the expected times, so the texts here have the same form as
// stored ones.
QString local_time(qint64 seconds)
{
    return bookmark_time_text(std::chrono::system_clock::time_point(std::chrono::seconds(seconds)));
}

QVariantMap record(const QString &url, const QString &title, const QString &folder, const QString &tags,
                   const QString &time)
{
    return {{"url", url}, {"title", title}, {"folder", folder}, {"tags", tags}, {"time", time}};
}

// The folder is a string macro joined to the literal at compile time. A missing file gives a
// warning and empty bytes, so the test fails at its first comparison with the reason in the log.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(TARNEL_IMPORT_FIXTURES "/%1").arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        qWarning() << "missing fixture" << name;
    return file.readAll();
}

ImportedData read(const QByteArray &html)
{
    QString problem;
    const auto data = read_bookmark_html(html, &problem);
    if (!data)
        qWarning() << "not read:" << problem;
    return data.value_or(ImportedData{});
}

}  // namespace

class BookmarkHtmlTest : public QObject
{
    Q_OBJECT

private slots:
    void export_then_import_keeps_folders_tags_and_dates()
    {
        const QVariantList records{
            record("https://a.example/", "A <b>bold</b> & \"quoted\"", "", "news, tech", local_time(1700000000)),
            record("https://b.example/x?y=1&z=2", "B", "Outer/Inner", "", local_time(1600000000) + ".250000"),
            record("https://c.example/", "C", "Outer", "", local_time(1500000000)),
            record("https://d.example/", "D", "Other", "solo", local_time(1400000000)),
            record("https://e.example/", "E", "Outer/Inner", "", local_time(1300000000)),
        };
        const QByteArray html = bookmark_html(records);
        QVERIFY(html.startsWith("<!DOCTYPE NETSCAPE-Bookmark-file-1>"));
        // Markup in a title must be written as entities. The raw tag would otherwise become part
        // of the file's own structure.
        QVERIFY2(!html.contains("<b>") && html.contains("&lt;b&gt;bold&lt;/b&gt; &amp; &quot;quoted&quot;"), html);
        QVERIFY(html.contains("HREF=\"https://b.example/x?y=1&amp;z=2\" ADD_DATE=\"1600000000\""));
        QVERIFY(html.contains("TAGS=\"news,tech\""));

        const ImportedData back = read(html);
        QCOMPARE(back.skipped, 0);
        const QVariantList imported = bookmark_records(back.bookmarks);
        QCOMPARE(imported.size(), records.size());
        // Folders come back grouped, each in the order it first occurred.
        const QStringList expected_order{"https://a.example/", "https://b.example/x?y=1&z=2",
                                         "https://e.example/", "https://c.example/", "https://d.example/"};
        for (int i = 0; i < imported.size(); ++i) {
            const QVariantMap got = imported[i].toMap();
            QCOMPARE(got.value("url").toString(), expected_order[i]);
            // The order changes on the way, so the original is found by its address, which is
            // different for each record.
            const auto original = std::find_if(records.begin(), records.end(), [&got](const QVariant &r) {
                return r.toMap().value("url") == got.value("url");
            })->toMap();
            QCOMPARE(got.value("title"), original.value("title"));
            QCOMPARE(got.value("folder"), original.value("folder"));
            // The file joins tags with a bare comma, so "news, tech" comes back as "news,tech" and
            // the original is stripped of spaces to match.
            QCOMPARE(got.value("tags").toString(), original.value("tags").toString().remove(' '));
            // The file keeps whole seconds.
            QCOMPARE(got.value("time").toString(), original.value("time").toString().left(19));
        }
    }

    void files_other_browsers_write_are_read()
    {
        // Both layouts in use: the folder's list inside its <DT>, and after a closed one.
        const QByteArray html = fixture("other_browser_export.html");
        const ImportedData data = read(html);
        QCOMPARE(data.skipped, 2);
        // The count is checked first because the lines below index the first four bookmarks.
        QCOMPARE(int(data.bookmarks.size()), 4);
        QCOMPARE(data.bookmarks[0].title, QStringLiteral("Ünïcode ✓"));
        QCOMPARE(data.bookmarks[0].folder, QStringLiteral("Bookmarks Toolbar"));
        QCOMPARE(data.bookmarks[0].tags, (QStringList{"one", "two"}));
        QCOMPARE(data.bookmarks[0].added, QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC));
        QCOMPARE(data.bookmarks[1].folder, QStringLiteral("Bookmarks Toolbar/Deeper"));
        // A bookmark without a usable date is kept and gets an invalid time, not a made-up one.
        QVERIFY(!data.bookmarks[1].added.isValid());
        QCOMPARE(data.bookmarks[2].folder, QStringLiteral("Closed"));
        QCOMPARE(data.bookmarks[2].added, QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC));
        QCOMPARE(data.bookmarks[3].url, QStringLiteral("ftp://files.example/pub/"));
        QCOMPARE(data.bookmarks[3].folder, QString());
    }

    void files_that_cannot_be_bookmark_files_are_refused_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a web page") << QByteArray("<!DOCTYPE html><a href='https://x.example/'>x</a>")
                                    << "not a bookmark file";
        QTest::newRow("over the size limit")
            << QByteArray("<!DOCTYPE NETSCAPE-Bookmark-file-1>") + QByteArray(bookmark_html_max_bytes, ' ')
            << "larger than 32 MB";
    }

    void files_that_cannot_be_bookmark_files_are_refused()
    {
        QFETCH(QByteArray, html);
        QFETCH(QString, reason);
        QString problem;
        QVERIFY(!read_bookmark_html(html, &problem));
        QVERIFY2(problem.contains(reason), qPrintable(problem));
    }

    void folders_nested_ten_thousand_deep_keep_the_shallow_bookmarks()
    {
        QByteArray html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><A HREF=\"https://top.example/\">Top</A>\n";
        // Each round opens a folder and puts one bookmark in it, and no list is ever closed, so
        // the bookmark of round n lies n + 1 folders deep.
        for (int depth = 0; depth < 10000; ++depth)
            html += "<DT><H3>F</H3>\n<DL><p>\n<DT><A HREF=\"https://deep.example/\">Deep</A>\n";
        const ImportedData data = read(html);
        // The top bookmark and one for each permitted level are kept. The rest are counted as
        // skipped, not moved up to a shallower folder.
        QCOMPARE(int(data.bookmarks.size()), 1 + imported_folder_max_depth);
        QCOMPARE(data.bookmarks[0].url, QStringLiteral("https://top.example/"));
        // The deepest kept path has as many names as the limit, which means one slash fewer: three
        // levels would read F/F/F with two.
        QCOMPARE(data.bookmarks.back().folder.count('/'), imported_folder_max_depth - 1);
        QCOMPARE(data.skipped, 10000 - imported_folder_max_depth);
    }
};

TARNEL_TEST_MAIN(BookmarkHtmlTest)
#include "tst_bookmark_html.moc"
