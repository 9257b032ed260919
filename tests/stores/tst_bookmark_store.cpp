/*
 * Tests the bookmark store without any window: adding, filtering, listing folders and tags,
 * exporting to JSON and importing from it. The managers made here share one settings store,
 * emptied before each test and each data row, so a second manager shows what the first one really
 * saved. They read the time from a clock the test sets by hand, which makes the stored times exact
 * and lets exports be compared with fixture files byte for byte. Files written by the tests go
 * into a temporary folder.
 */
#include "settings/settings_stores.h"
#include "stores/bookmark_json.h"
#include "stores/bookmark_time.h"
#include "stores/enhanced_bookmarks_manager.h"
#include "support/files.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <ctime>

namespace {

using std::chrono::microseconds;
using std::chrono::system_clock;

// 2026-12-16T12:00:00 UTC plus `micro` microseconds.
system_clock::time_point at(qint64 micro)
{
    // The seconds are scaled to microseconds before the offset is added, so at(1500000) is
    // 12:00:01.500000.
    return system_clock::time_point(microseconds(1797422400LL * 1000000 + micro));
}

// Reads an expected export from the fixture folder. A missing file yields an empty array, and the
// warning names it, so that the failed comparison can be understood.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(TARNEL_BOOKMARK_FIXTURES "/%1").arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        qWarning() << "missing fixture" << name;
    return file.readAll();
}

QStringList urls(const QVariantList &records)
{
    QStringList list;
    for (const QVariant &record : records)
        list << record.toMap().value(QStringLiteral("url")).toString();
    return list;
}

}  // namespace

class BookmarkStoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    // The clock shared by the managers of this class; it stands still until a test moves it.
    system_clock::time_point now = at(0);

    QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }

    std::unique_ptr<EnhancedBookmarksManager> manager()
    {
        // The lambda reads the member on each call, so changing it also affects managers that
        // already exist. They must not outlive this object.
        return std::make_unique<EnhancedBookmarksManager>([this] { return now; });
    }

    void write(const QString &name, const QByteArray &bytes) const
    {
        QVERIFY(testsupport::write_file(path(name), bytes));
    }

private slots:
    void initTestCase()
    {
        // The expected time texts are in UTC and carry no zone mark. Fixing the zone keeps them
        // right on a machine set to another one, and tzset() makes the C library take up the
        // change.
        qputenv("TZ", "UTC");
        tzset();
    }

    // Runs before each test and data row; the export test also calls it to start over with an
    // empty store.
    void init() { stores::open(stores::bookmarks)->clear(); }

    void times_data()
    {
        QTest::addColumn<qint64>("micro");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole second, no fraction") << qint64(0) << "2026-12-16T12:00:00";
        QTest::newRow("one microsecond") << qint64(1) << "2026-12-16T12:00:00.000001";
        QTest::newRow("half a second") << qint64(500000) << "2026-12-16T12:00:00.500000";
        // 61999999 microseconds are one minute, one second and 999999 microseconds, hence
        // 12:01:01.999999: the carry must reach the minutes and the fraction must not be rounded.
        QTest::newRow("into the next minute") << qint64(61999999) << "2026-12-16T12:01:01.999999";
    }

    void times()
    {
        QFETCH(qint64, micro);
        QFETCH(QString, text);
        QCOMPARE(bookmark_time_text(at(micro)), text);
    }

    void adding_again_updates_in_place()
    {
        auto store = manager();
        store->add_bookmark("https://a.example/", "A", "Work", "x");
        store->add_bookmark("https://b.example/", "B");
        // Moving the clock between the two additions of the same address shows that an update also
        // renews the time, while the other record keeps its own.
        now = at(1500000);
        store->add_bookmark("https://a.example/", "A2", "Home", "y, z");

        // Another manager reads the same store afresh.
        const QVariantList records = manager()->get_bookmarks();
        QCOMPARE(urls(records), (QStringList{"https://a.example/", "https://b.example/"}));
        const QVariantMap first = records.first().toMap();
        // A QVariantMap lists its keys in sorted order, so this checks which members are stored,
        // not the order in which they were set.
        QCOMPARE(first.keys(), (QStringList{"folder", "tags", "time", "title", "url"}));
        QCOMPARE(first.value("title").toString(), QStringLiteral("A2"));
        QCOMPARE(first.value("folder").toString(), QStringLiteral("Home"));
        QCOMPARE(first.value("tags").toString(), QStringLiteral("y, z"));
        QCOMPARE(first.value("time").toString(), QStringLiteral("2026-12-16T12:00:01.500000"));
        QCOMPARE(records.last().toMap().value("time").toString(), QStringLiteral("2026-12-16T12:00:00"));

        store->remove_bookmark("https://a.example/");
        store->remove_bookmark("https://b.example/");
        QCOMPARE(store->get_bookmarks(), QVariantList());
    }

    void filters_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("no filters") << "" << "" << QStringList{"1", "2", "3", "4"};
        QTest::newRow("folder is exact") << "Work" << "" << QStringList{"1"};
        QTest::newRow("folder case matters") << "work" << "" << QStringList{"2"};
        QTest::newRow("first tag") << "" << "news" << QStringList{"1"};
        // The tags text is cut at the commas and the pieces are not trimmed: "news, tech" gives
        // "news" and " tech". Looking for "tech" therefore finds record 3 and not record 1.
        QTest::newRow("untrimmed second tag") << "" << " tech" << QStringList{"1"};
        QTest::newRow("trimmed tag finds only exact pieces") << "" << "tech" << QStringList{"3"};
        // Both conditions must hold for one record. Record 1 is in "Work" but its piece is "
        // tech", and record 3 has the tag but no folder.
        QTest::newRow("both filters") << "Work" << "tech" << QStringList{};
        QTest::newRow("missing members count as empty") << "Play" << "" << QStringList{};
    }

    void filters()
    {
        QFETCH(QString, folder);
        QFETCH(QString, tag);
        QFETCH(QStringList, found);
        auto store = manager();
        store->add_bookmark("1", "t", "Work", "news, tech");
        store->add_bookmark("2", "t", "work", "");
        store->add_bookmark("3", "t", "", "tech");
        // Record 4 has nothing but an address, which add_bookmark() would not produce, so it is
        // put into the store directly.
        stores::open(stores::bookmarks)->setValue(keys::bookmark_list,
            store->get_bookmarks() + QVariantList{QVariantMap{{"url", "4"}}});
        QCOMPARE(urls(store->get_bookmarks(folder, tag)), found);
    }

    void folders_and_tags()
    {
        auto store = manager();
        store->add_bookmark("1", "t", "beta", ",,a, ,b,");
        store->add_bookmark("2", "t", "", "news, tech");
        store->add_bookmark("3", "t", "Alpha", " b ");
        store->add_bookmark("4", "t", "beta", "");
        store->add_bookmark("5", "t", " beta", "Zed");
        // The empty folder is left out, duplicates are merged and names are not trimmed. The order
        // follows the character codes: the space comes before "A", and capitals before small
        // letters.
        QCOMPARE(store->get_folders(), (QStringList{" beta", "Alpha", "beta"}));
        // Unlike in the tag filter, pieces are trimmed here and empty ones dropped: ",,a, ,b,"
        // gives a and b, and " b " merges with the latter.
        QCOMPARE(store->get_tags(), (QStringList{"Zed", "a", "b", "news", "tech"}));
    }

    void exports_byte_for_byte()
    {
        auto store = manager();
        // Exports the present store under the fixture's name and compares the bytes, so spacing,
        // escapes and line ends count too.
        const auto check = [&](const char *name) {
            QVERIFY(store->export_bookmarks(path(QLatin1String(name))));
            QCOMPARE(testsupport::read_file(path(QLatin1String(name))), fixture(name));
        };
        check("empty.json");

        now = at(250);
        store->add_bookmark(QString::fromUtf8("https://example.com/caf\xc3\xa9"),
                            QString::fromUtf8("Caf\xc3\xa9 \xF0\x9F\x98\x80"));
        check("one_record.json");

        init();
        now = at(0);
        store->add_bookmark("https://a.example/", "First", "Work", "news, tech");
        now = at(1500000);
        store->add_bookmark("https://b.example/path?q=1&r=2", "Second");
        check("several.json");

        init();
        now = at(0);
        // Gathers the characters a JSON writer may treat specially: quote, backslash, named and
        // unnamed control characters, DEL, a slash and a tab.
        store->add_bookmark("u", QStringLiteral("say \"hi\" \\ back\nline\rcr\bbs\fff") + QChar(1) + QChar(0x1f)
                                     + QChar(0x7f) + "~",
                            "a/b", "tab\there");
        check("escapes.json");

        // Importing what was just exported appends nothing.
        QVERIFY(store->import_bookmarks(path("escapes.json")));
        QCOMPARE(store->get_bookmarks().size(), 1);
    }

    void a_failed_export_keeps_the_old_file()
    {
        auto store = manager();
        store->add_bookmark("https://a.example/", "A");
        QString error;
        // An export does not create missing folders; it fails and fills in the error text.
        QVERIFY(!store->export_bookmarks(path("no/such/folder/out.json"), &error));
        QVERIFY(!error.isEmpty());

        QVERIFY(QDir().mkpath(path("locked")));
        write("locked/out.json", "previous contents");
        // In an immutable folder an existing file can still be overwritten, but no entry can be
        // added or renamed. The export must fail there rather than fall back to writing over the
        // old file, which a broken-off write would ruin.
        if (QProcess::execute("chattr", {"+i", path("locked")}) != 0)
            QSKIP("this file system cannot lock a folder for this user");
        const bool exported = store->export_bookmarks(path("locked/out.json"), &error);
        // The flag is cleared before the checks, because a failing check leaves the function at
        // once and the temporary folder could then not be removed.
        QProcess::execute("chattr", {"-i", path("locked")});
        QVERIFY(!exported);
        QCOMPARE(testsupport::read_file(path("locked/out.json")), QByteArray("previous contents"));
    }

    void imports_append_new_addresses_only()
    {
        auto store = manager();
        store->add_bookmark("https://kept.example/", "Kept");
        // The first address is already stored and must keep its title; the other two are the same
        // new address twice.
        write("in.json", "[{\"url\": \"https://kept.example/\", \"title\": \"Other\"},\n"
"                              {\"url\": \"https://new.example/\", \"title\": \"New\", \"extra\": 42},\n"
"                              {\"url\": \"https://new.example/\", \"title\": \"Twice\"}]");
        QVERIFY(store->import_bookmarks(path("in.json")));
        const QVariantList records = store->get_bookmarks();
        // Imported addresses are compared with the records stored beforehand and not with each
        // other, so both new ones are appended.
        QCOMPARE(urls(records), (QStringList{"https://kept.example/", "https://new.example/", "https://new.example/"}));
        QCOMPARE(records[0].toMap().value("title").toString(), QStringLiteral("Kept"));
        QCOMPARE(records[1].toMap().value("extra").toInt(), 42);
        // An import keeps unknown members such as "extra" and does not invent a time for a record
        // that has none.
        QVERIFY(!records[1].toMap().contains("time"));

        // With two records of one address, adding updates the first and leaves the second alone,
        // whereas removing takes out both.
        store->add_bookmark("https://new.example/", "Updated");
        QCOMPARE(store->get_bookmarks()[1].toMap().value("title").toString(), QStringLiteral("Updated"));
        QCOMPARE(store->get_bookmarks()[2].toMap().value("title").toString(), QStringLiteral("Twice"));
        store->remove_bookmark("https://new.example/");
        QCOMPARE(urls(store->get_bookmarks()), QStringList{"https://kept.example/"});
        QVERIFY(store->import_bookmarks(path("in.json")));  // an empty [] appends nothing too
        write("empty.json", "[]");
        QVERIFY(store->import_bookmarks(path("empty.json")));
    }

    void addresses_that_are_not_text_are_left_out_and_can_be_deleted()
    {
        auto store = manager();
        write("odd.json", "[{\"url\": {\"href\": \"https://a.example/\"}}, {\"url\": 5},\n"
                          " {\"url\": \"https://ok.example/\"}, {\"url\": [1]}]");
        // Starts at a value no count can have, so an import that left it untouched would be
        // noticed.
        int skipped = -1;
        QVERIFY(store->import_bookmarks(path("odd.json"), &skipped));
        QCOMPARE(skipped, 3);
        QCOMPARE(urls(store->get_bookmarks()), QStringList{"https://ok.example/"});

        // Records an older import stored go by the text the window shows.
        QVariantList records = store->get_bookmarks();
        records << QVariantMap{{"url", QVariantMap{{"href", "https://a.example/"}}}} << QVariantMap{{"url", 5}};
        stores::open(stores::bookmarks)->setValue("bookmarks", records);
        store->remove_bookmark(bookmark_member_text(QVariantMap{{"href", "https://a.example/"}}));
        store->remove_bookmark(QStringLiteral("5"));
        QCOMPARE(manager()->get_bookmarks().size(), 1);
    }

    // Each row is input that must be refused as a whole.
    void bad_imports_change_nothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("bookmarks, please");
        QTest::newRow("truncated") << QByteArray("[{\"url\": \"https://x.example/\", \"ti");
        QTest::newRow("a number") << QByteArray("42");
        QTest::newRow("true") << QByteArray("true");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("an object") << QByteArray("{\"url\": \"https://x.example/\"}");
        QTest::newRow("an element that is not an object") << QByteArray("[{\"url\": \"https://x.example/\"}, \"y\"]");
        // The first element is valid on its own, so this row fails if records are stored before
        // the entire list has been checked.
        QTest::newRow("second element lacks url") << QByteArray("[{\"url\": \"https://x.example/\"}, {\"title\": \"t\"}]");
        // Nesting this deep must end in a refusal and not in an exhausted stack; the next row
        // hides it inside an otherwise valid record.
        QTest::newRow("deeply nested arrays") << QByteArray(200000, '[') + QByteArray(200000, ']');
        QTest::newRow("nesting inside a record") << "[{\"url\": \"u\", \"x\": " + QByteArray(5000, '[') + QByteArray(5000, ']') + "}]";
        QTest::newRow("invalid UTF-8") << QByteArray("[{\"url\": \"https://x.example/\xff\xfe\"}]");
        QTest::newRow("empty file") << QByteArray();
    }

    void bad_imports_change_nothing()
    {
        QFETCH(QByteArray, bytes);
        auto store = manager();
        store->add_bookmark("https://kept.example/", "Kept");
        const QVariantList before = store->get_bookmarks();
        write("bad.json", bytes);
        QVERIFY(!store->import_bookmarks(path("bad.json")));
        QCOMPARE(store->get_bookmarks(), before);
    }

    void missing_and_huge_imports_fail()
    {
        auto store = manager();
        QVERIFY(!store->import_bookmarks(path("absent.json")));
        QFile huge(path("huge.json"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // Resizing gives the file a length one byte above the limit without building the contents
        // in memory.
        QVERIFY(huge.resize(bookmark_import_max_bytes + 1));
        huge.close();
        QVERIFY(!store->import_bookmarks(path("huge.json")));
        QCOMPARE(store->get_bookmarks(), QVariantList());
    }

    void imported_values_show_as_text_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << QVariant(QStringLiteral("plain")) << "plain";
        QTest::newRow("number") << QVariant(qlonglong(42)) << "42";
        QTest::newRow("fraction") << QVariant(1.5) << "1.5";
        QTest::newRow("boolean") << QVariant(true) << "true";
        QTest::newRow("null") << QVariant() << "";
        // Lists and objects are shown as compact JSON without spaces, while plain values appear
        // without quotes and null as empty text.
        QTest::newRow("list") << QVariant(QVariantList{"a", 1}) << "[\"a\",1]";
        QTest::newRow("object") << QVariant(QVariantMap{{"k", "v"}}) << "{\"k\":\"v\"}";
    }

    void imported_values_show_as_text()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(bookmark_member_text(value), text);
    }
};

TARNEL_TEST_MAIN(BookmarkStoreTest)
#include "tst_bookmark_store.moc"
