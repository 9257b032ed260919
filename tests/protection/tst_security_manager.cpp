/*
 * Checks how the two plain block lists are read from a folder and how addresses are judged by
 * them. The list tests write files into one temporary folder, build a SecurityManager on it, and
 * then compare its sets, problems and verdicts with what is expected. The files have to be in
 * place before the manager is constructed. The matcher tests need no files: they hand rules
 * straight to RuleMatcher, in one case comparing its answers with a plain substring search.
 */
#include "protection/list_file.h"
#include "protection/rule_matcher.h"
#include "protection/security_manager.h"
#include "support/files.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>

namespace {

void write_file(const QString &path, const QByteArray &bytes)
{
    // QVERIFY returns from this helper only, so after a failed write the calling test still goes
    // on, already marked as failed.
    QVERIFY(testsupport::write_file(path, bytes));
}

// A QSet has no stable iteration order, so its entries are sorted before being compared with a
// list.
QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

}  // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data, and calls
// cleanup() after every row, so no row sees files left by another.
class SecurityManagerTest : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;

    QString path(const char *name) const { return QDir(folder.path()).filePath(QLatin1String(name)); }

private slots:
    void cleanup()
    {
        // Besides files, this clears the directories that
        // absent_or_unreadable_lists_block_nothing() makes under the list names; left there, they
        // would make the next write to those names fail. The folder is then made again at the same
        // path, since all tests share it.
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
    }

    // The same bytes go into both files. The two result columns differ only where a line starts
    // with an exclamation mark.
    void list_lines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("domains");
        QTest::addColumn<QStringList>("rules");

        QTest::newRow("trimmed, blank lines skipped")
            << QByteArray("a.com\n  b.com  \n\n \t \nc.com") << QStringList{"a.com", "b.com", "c.com"}
            << QStringList{"a.com", "b.com", "c.com"};
        QTest::newRow("CR LF and CR line ends")
            << QByteArray("a.com\r\nb.com\rc.com\r\n") << QStringList{"a.com", "b.com", "c.com"}
            << QStringList{"a.com", "b.com", "c.com"};
        QTest::newRow("duplicates collapse") << QByteArray("a.com\na.com\n a.com") << QStringList{"a.com"}
                                             << QStringList{"a.com"};
        QTest::newRow("inner white space stays") << QByteArray("a b.com") << QStringList{"a b.com"}
                                                 << QStringList{"a b.com"};
        // The mark counts only in the first column: "!x" and "! y" are dropped as comments, while
        // " !z" has a space before it and becomes the rule "!z". A leading # has no special
        // meaning in either file.
        QTest::newRow("only the rule file has comments")
            << QByteArray("!x\n! y\n !z\n#w") << QStringList{"!x", "! y", "!z", "#w"}
            << QStringList{"!z", "#w"};
        // Reading ends at the bad byte: the whole line holding it is lost, and so is the valid
        // c.com after it.
        QTest::newRow("invalid bytes keep the readable beginning")
            << QByteArray("a.com\nb\xff.com\nc.com") << QStringList{"a.com"} << QStringList{"a.com"};
        QTest::newRow("truncated multi-byte sequence at the end")
            << QByteArray("a.com\nb\xc3") << QStringList{"a.com"} << QStringList{"a.com"};
        // The literal is split because a hex escape takes in every hex digit that follows, and the
        // "a" of a.com is one.
        QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBF" "a.com") << QStringList{"a.com"}
                                                 << QStringList{"a.com"};
        QTest::newRow("non-ASCII entries") << QByteArray("b\xc3\xbc.de") << QStringList{QString::fromUtf8("b\xc3\xbc.de")}
                                           << QStringList{QString::fromUtf8("b\xc3\xbc.de")};
        QTest::newRow("empty file") << QByteArray() << QStringList() << QStringList();
    }

    void list_lines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, domains);
        QFETCH(QStringList, rules);
        write_file(path("malicious_domains.txt"), bytes);
        write_file(path("adblock_rules.txt"), bytes);

        const SecurityManager manager(folder.path());
        // The expected lists are sorted too, so that only the content counts and not the order in
        // the file.
        domains.sort();
        rules.sort();
        QCOMPARE(sorted(manager.malicious_domains), domains);
        QCOMPARE(sorted(manager.adblock_rules), rules);
    }

    void absent_or_unreadable_lists_block_nothing()
    {
        // A missing folder gives empty lists, and with those every address is safe and none is
        // blocked.
        const SecurityManager missing(QDir(folder.path()).filePath(QStringLiteral("no/such/folder")));
        QVERIFY(missing.malicious_domains.isEmpty());
        QVERIFY(missing.adblock_rules.isEmpty());
        QVERIFY(missing.is_url_safe(QStringLiteral("https://example.com/")));
        QVERIFY(!missing.should_block_request(QStringLiteral("https://example.com/")));

        // A folder where a file should be cannot be read as one.
        QVERIFY(QDir().mkpath(path("malicious_domains.txt")));
        QVERIFY(QDir().mkpath(path("adblock_rules.txt")));
        const SecurityManager unreadable(folder.path());
        QVERIFY(unreadable.malicious_domains.isEmpty());
        QVERIFY(unreadable.adblock_rules.isEmpty());
    }

    // Large files are read, within limits that keep a damaged one from taking
    // the machine: a line over 64 KiB is skipped, bytes past 64 MiB are not
    // read, and each is named among the problems.
    void large_files_are_read_within_limits()
    {
        QByteArray rules;
        for (int i = 0; i < 200000; ++i)
            rules += "rule" + QByteArray::number(i) + "\n";
        // The rule after the overlong line shows that reading resumes there, which gives 200000 +
        // 1 rules.
        rules += QByteArray(4 * 1024 * 1024, 'x') + "\nafter-the-long-line\n";
        write_file(path("adblock_rules.txt"), rules);
        QByteArray hosts = "first.example\n";
        // Line feeds pad the file to exactly 70 MiB, so the last host starts beyond the limit. As
        // blank lines they add no entries, and no overlong line that would be reported as another
        // problem.
        hosts += QByteArray(70 * 1024 * 1024 - hosts.size(), '\n');
        hosts += "past-the-limit.example\n";
        write_file(path("malicious_domains.txt"), hosts);
        const SecurityManager manager(folder.path());
        QCOMPARE(manager.adblock_rules.size(), 200001);
        QVERIFY(manager.should_block_request(QStringLiteral("https://example.com/rule199999")));
        QVERIFY(manager.adblock_rules.contains(QStringLiteral("after-the-long-line")));
        QVERIFY(!manager.is_url_safe(QStringLiteral("https://first.example/")));
        QVERIFY(manager.is_url_safe(QStringLiteral("https://past-the-limit.example/")));
        // The host list's problem comes first, then the rule list's.
        QCOMPARE(manager.problems().size(), 2);
        QVERIFY(manager.problems().at(0).startsWith(QStringLiteral("malicious_domains.txt: only its first 64 MiB")));
        QVERIFY(manager.problems().at(1).startsWith(QStringLiteral("adblock_rules.txt: 1 line longer than 64 KiB")));
    }

    void addresses_are_judged_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("safe");
        QTest::addColumn<bool>("blocked");

        // A listed host is both unsafe and blocked, whereas a matching rule only blocks.
        QTest::newRow("listed host") << "https://evil.com/" << false << true;
        QTest::newRow("listed host with user, port, path and query")
            << "http://me@evil.com:8080/p?q=1#f" << false << true;
        QTest::newRow("listed host in capitals") << "https://EVIL.com/" << false << true;
        QTest::newRow("subdomain of a listed host") << "https://www.evil.com/" << true << false;
        QTest::newRow("longer host starting with a listed one") << "https://evil.company.com/" << true << false;
        QTest::newRow("parent of a listed subdomain") << "https://example.net/" << true << false;
        // QUrl lowers the host to sub.evil.org, but the entry keeps its capitals, so the exact
        // comparison fails.
        QTest::newRow("entry with capitals never matches") << "https://sub.evil.org/" << true << false;
        QTest::newRow("local file") << "file:///tmp/page.html" << true << false;
        // Rules are plain substrings of the whole address: "ads" occurs in "loads" here and in
        // "adserver" below.
        QTest::newRow("rule inside a word") << "https://example.com/loads" << true << true;
        QTest::newRow("rule in the query") << "https://example.com/?track=1" << true << true;
        QTest::newRow("rule text in capitals") << "https://example.com/ADS" << true << false;
        QTest::newRow("rule in the host") << "https://adserver.example.com/" << true << true;
    }

    void addresses_are_judged()
    {
        QFETCH(QString, url);
        QFETCH(bool, safe);
        QFETCH(bool, blocked);
        write_file(path("malicious_domains.txt"), "evil.com\nSub.Evil.org\nsub.example.net\n#x\n");
        write_file(path("adblock_rules.txt"), "! ads are blocked\nads\ntrack=\n");
        const SecurityManager manager(folder.path());
        QCOMPARE(manager.is_url_safe(url), safe);
        QCOMPARE(manager.should_block_request(url), blocked);
        // The QString and QUrl overloads must give the same verdict.
        QCOMPARE(manager.should_block_request(QUrl(url)), blocked);
    }

    // The matcher must mean exactly "some rule occurs in the text".
    void matcher_agrees_with_a_straight_pass()
    {
        // The last character takes two UTF-16 units and text is drawn unit by unit, so lone
        // surrogates turn up as well.
        const QString alphabet = QStringLiteral("ab.c/") + QString::fromUtf8("\xc3\xbc\xF0\x9F\x98\x80");
        // A fixed seed repeats the same rules and texts on every run, so a failure can be
        // reproduced.
        QRandomGenerator random(20261216);
        const auto random_text = [&](int max_length) {
            QString text;
            const int length = int(random.bounded(max_length + 1));
            for (int i = 0; i < length; ++i)
                text += alphabet.at(int(random.bounded(alphabet.size())));
            return text;
        };
        for (int round = 0; round < 300; ++round) {
            std::vector<QString> rules;
            const int count = int(random.bounded(1, 12));
            for (int i = 0; i < count; ++i) {
                QString rule = random_text(5);
                // QString::contains() finds an empty string in any text, while the matcher ignores
                // empty rules, so the two would disagree.
                if (rule.isEmpty())
                    continue;
                rules.push_back(rule);
                // For "abcd" this adds "abc" or "cd". A one-unit rule is added a second time,
                // which covers duplicates; the piece is never empty.
                if (random.bounded(2))  // prefixes and suffixes of other rules
                    rules.push_back(random.bounded(2) ? rule.left(rule.size() / 2 + 1) : rule.mid(rule.size() / 2));
            }
            const RuleMatcher matcher(rules);
            for (int probe = 0; probe < 50; ++probe) {
                const QString text = random_text(24);
                const bool expected = std::any_of(rules.begin(), rules.end(),
                                                  [&](const QString &rule) { return text.contains(rule); });
                if (matcher.matches(text) != expected) {
                    QStringList shown(rules.begin(), rules.end());
                    QFAIL(qPrintable(QStringLiteral("rules [%1] on \"%2\": matcher says %3")
                                         .arg(shown.join(QLatin1String("|")), text)
                                         .arg(!expected)));
                }
            }
        }
    }

    void matcher_without_rules_matches_nothing()
    {
        QVERIFY(!RuleMatcher().matches(QStringLiteral("anything")));
        // An empty rule must not count as occurring everywhere, or it would block every address.
        QVERIFY(!RuleMatcher(std::vector<QString>{QString()}).matches(QStringLiteral("anything")));
        QVERIFY(!RuleMatcher({QStringLiteral("a")}).matches(QString()));
    }
};

TARNEL_TEST_MAIN(SecurityManagerTest)
#include "tst_security_manager.moc"
