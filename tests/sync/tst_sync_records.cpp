// Merging, stamps, sealing and the server's file names, without a server.
#include "support/test_main.h"
#include "sync/hybrid_clock.h"
#include "sync/sync_batch.h"
#include "sync/sync_cipher.h"
#include "sync/sync_diff.h"
#include "sync/sync_file_name.h"
#include "sync/webdav_client.h"

#include <QtTest>

#include <algorithm>

using namespace std::chrono;

namespace {

// The middle field stays 0, so the wall time alone decides between the stamps that compete for a
// record here.
Stamp at(qint64 wall, const char *machine)
{
    return Stamp{wall, 0, QString::fromLatin1(machine)};
}

// Each record made here has the same kind and address. Tests merge it under an id they pass
// separately, and that id is what tells the records apart.
SyncRecord titled(const QString &title, const Stamp &stamp)
{
    return SyncRecord{sync_kinds::bookmark, QStringLiteral("https://a.example/"),
                      {{QStringLiteral("title"), {title, stamp}}}, {}};
}

// A tombstone: no fields, only the stamp of the deletion, which is then weighed against the stamps
// of edits.
SyncRecord deletion(const Stamp &stamp)
{
    return SyncRecord{sync_kinds::bookmark, QStringLiteral("https://a.example/"), {}, stamp};
}

// Turns a replica into bytes that do not depend on the order in which the container lists its
// records: each record is written as a batch of its own and the lines are sorted. Two replicas can
// then be compared with one equality check.
QByteArray canonical(const Replica &replica)
{
    std::vector<QByteArray> lines;
    for (const auto &[id, record] : replica)
        lines.push_back(write_batch(SyncBatch{{{id, record}}}));
    std::sort(lines.begin(), lines.end());
    QByteArray all;
    for (const QByteArray &line : lines)
        all += line + '\n';
    return all;
}

// The returned function reads the caller's variable by reference. The clock stands still unless
// the test changes that variable, which has to outlive the clock.
HybridClock::Now fixed(system_clock::time_point &now)
{
    return [&now] { return now; };
}

}  // namespace

// The slots share no state. Each builds its own replicas, clocks, ciphers or replies from fixed
// values, so any of them can be run alone.
class SyncRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    // Three machines' changes, read in every order and some twice, leave
    // the same records: edits by the later stamp, deletions by theirs.
    void every_order_gives_the_same_records()
    {
        const QByteArray a = "a", b = "b";
        // The outcome follows from the stamps. Record a ends as "second", since the edit at 200 is
        // later than the deletion at 150. Record b ends deleted, since 300 is later than both of
        // its edits, at 100 and 250.
        std::vector<std::pair<QByteArray, SyncRecord>> changes = {
            {a, titled(QStringLiteral("first"), at(100, "m1"))},
            {a, titled(QStringLiteral("second"), at(200, "m2"))},
            {a, deletion(at(150, "m3"))},
            {b, titled(QStringLiteral("kept"), at(100, "m1"))},
            {b, deletion(at(300, "m2"))},
            {b, titled(QStringLiteral("older copy"), at(250, "m3"))},
        };
        std::vector<int> order(changes.size());
        // next_permutation goes through all orders only when it starts from the sorted one; six
        // changes give 720 of them.
        std::iota(order.begin(), order.end(), 0);
        QByteArray first;
        do {
            Replica replica;
            for (int i : order)
                merge_into(replica, changes[std::size_t(i)].first, changes[std::size_t(i)].second);
            // Merges the first change a second time, after all the others, since reading a file
            // twice must change nothing.
            merge_into(replica, changes[std::size_t(order[0])].first, changes[std::size_t(order[0])].second);
            const QByteArray now = canonical(replica);
            // The first order sets the result that the other 719 are compared with.
            if (first.isEmpty())
                first = now;
            QCOMPARE(now, first);
            QVERIFY(replica.at(a).alive());
            QCOMPARE(replica.at(a).value(QStringLiteral("title")).toString(), QStringLiteral("second"));
            QVERIFY2(!replica.at(b).alive(), "an older copy brought a deleted record back");
            // The fields stay empty even in the orders where an older edit arrives after the
            // deletion.
            QVERIFY(replica.at(b).fields.empty());
        } while (std::next_permutation(order.begin(), order.end()));
    }

    // A machine whose clock is hours behind still stamps its edit after the
    // edit it had read, so its later edit wins.
    void a_slow_clock_stamps_after_what_it_read()
    {
        system_clock::time_point now = system_clock::now();
        system_clock::time_point behind = now - hours(5);
        HybridClock right(QStringLiteral("aaaa"), fixed(now));
        HybridClock slow(QStringLiteral("bbbb"), fixed(behind));
        const Stamp first = right.tick();
        // Without this the next tick would lie about five hours before the stamp just read.
        slow.observe(first);
        const Stamp later = slow.tick();
        QVERIFY(first < later);
        // The slow clock's time has not moved between the two ticks, yet the second stamp must
        // still be the later one.
        QVERIFY(later < slow.tick());
        // Without having read it, the slow machine's stamp is older.
        HybridClock unaware(QStringLiteral("bbbb"), fixed(behind));
        QVERIFY(unaware.tick() < first);
    }

    void changes_here_are_stamped_and_deletions_become_tombstones()
    {
        system_clock::time_point now = system_clock::now();
        HybridClock clock(QStringLiteral("cccc"), fixed(now));
        // base stands for what was known after the previous sync, incoming for what this one has
        // just read. A record in base that is missing locally was therefore deleted here, and one
        // whose value differs was edited here.
        Replica base;
        base.emplace("kept", SyncRecord{sync_kinds::bookmark, QStringLiteral("k"),
                                        {{QStringLiteral("title"), {QStringLiteral("K"), at(1, "x")}}}, {}});
        base.emplace("gone", SyncRecord{sync_kinds::bookmark, QStringLiteral("g"),
                                        {{QStringLiteral("title"), {QStringLiteral("G"), at(1, "x")}}}, {}});
        // Came in during this sync and is held locally with the same title, so it must not be sent
        // back as a change made here.
        Replica incoming;
        incoming.emplace("same", SyncRecord{sync_kinds::bookmark, QStringLiteral("s"),
                                            {{QStringLiteral("title"), {QStringLiteral("S"), at(2, "y")}}}, {}});
        Replica merged = base;
        merged.insert(incoming.begin(), incoming.end());
        LocalById local;
        local.emplace("kept", LocalRecord{sync_kinds::bookmark, QStringLiteral("k"),
                                          QJsonObject{{QStringLiteral("title"), QStringLiteral("K2")}}});
        local.emplace("same", LocalRecord{sync_kinds::bookmark, QStringLiteral("s"),
                                          QJsonObject{{QStringLiteral("title"), QStringLiteral("S")}}});
        // A login with an empty password and the last member set. It must be left out of the
        // batch, or the empty password would go out as an edit.
        local.emplace("unread", LocalRecord{sync_kinds::login, QStringLiteral("u"),
                                            QJsonObject{{QStringLiteral("password"), QString()}}, true});
        const SyncKinds kinds;
        const SyncBatch batch = local_changes(base, incoming, {{&local}}, kinds, clock);
        // Two of the four ids: "kept", whose title went from K to K2, and "gone", as a tombstone.
        QCOMPARE(int(batch.records.size()), 2);
        for (const auto &[id, record] : batch.records) {
            if (id == "kept")
                QCOMPARE(record.value(QStringLiteral("title")).toString(), QStringLiteral("K2"));
            else
                QVERIFY2(id == "gone" && !record.deleted.is_null() && record.fields.empty(), id.constData());
        }
        // Switched off, a kind is neither sent nor deleted.
        SyncKinds no_bookmarks;
        // With the kind off, the missing bookmarks say nothing about deletions, so "kept" and
        // "gone" must not turn into tombstones.
        no_bookmarks.bookmarks = false;
        LocalById only_logins;
        QVERIFY(local_changes(base, incoming, {{&only_logins}}, no_bookmarks, clock).records.empty());
        QVERIFY(local_update(merged, {{&only_logins}}, no_bookmarks).empty());
        // What the others hold and this machine lacks is brought in.
        const LocalUpdate update = local_update(merged, {{&only_logins}}, kinds);
        // merged holds "kept", "gone" and "same", and only_logins has none of them.
        QCOMPARE(int(update.upserts.size()), 3);
        const std::vector<QByteArray> only{"same"};
        // A list of ids limits the update to those records, here one of the three.
        QCOMPARE(int(local_update(merged, {{&only_logins}}, kinds, &only).upserts.size()), 1);
    }

    void sealed_files_open_only_unchanged_under_their_name()
    {
        const QByteArray salt = SyncCipher::account_salt(QStringLiteral("https://dav.example/u/"), QStringLiteral("u"));
        QCOMPARE(salt.size(), SyncCipher::salt_size);
        // Another user on the same server gets another salt, so the same passphrase gives the two
        // different keys.
        QVERIFY(salt != SyncCipher::account_salt(QStringLiteral("https://dav.example/u/"), QStringLiteral("v")));
        const auto cipher = SyncCipher::derive(QStringLiteral("correct horse"), salt);
        const auto other = SyncCipher::derive(QStringLiteral("wrong horse"), salt);
        QVERIFY(cipher && other);
        const QByteArray plain = "{\"records\":[\"https://secret.example/\"]}";
        const QByteArray sealed = cipher->seal(plain, QStringLiteral("log-1"));
        QVERIFY(!sealed.contains("secret"));
        QCOMPARE(cipher->open(sealed, QStringLiteral("log-1")), std::optional<QByteArray>(plain));
        QByteArray altered = sealed;
        // Flips a single bit in the middle. This and the two cuts below must make open() give
        // nothing at all, not a damaged text.
        altered[altered.size() / 2] = char(altered[altered.size() / 2] ^ 1);
        QVERIFY(!cipher->open(altered, QStringLiteral("log-1")));
        QVERIFY(!cipher->open(sealed.left(sealed.size() - 1), QStringLiteral("log-1")));
        QVERIFY(!cipher->open(sealed.left(10), QStringLiteral("log-1")));
        // The name is bound into the sealed data, so one file's content cannot pass for another's.
        QVERIFY(!cipher->open(sealed, QStringLiteral("log-2")));
        QVERIFY(!other->open(sealed, QStringLiteral("log-1")));
        const QByteArray id = cipher->record_id(sync_kinds::bookmark, QStringLiteral("https://secret.example/"));
        QCOMPARE(id.size(), 20);
        // The id depends on the passphrase as well as on the kind and address, so the same
        // bookmark has unrelated ids in two accounts.
        QVERIFY(id != other->record_id(sync_kinds::bookmark, QStringLiteral("https://secret.example/")));
    }

    void file_names()
    {
        const SyncFileName log{SyncFileName::Type::log, QStringLiteral("0123456789abcdef"), 42};
        // The sequence is padded to ten digits, so names sorted as text are also in order of
        // sequence.
        QCOMPARE(log.text(), QStringLiteral("log-0123456789abcdef-0000000042.tsync"));
        const auto read = parse_sync_file_name(log.text());
        QVERIFY(read && read->type == SyncFileName::Type::log && read->sequence == 42);
        QVERIFY(parse_sync_file_name(QStringLiteral("snap-0123456789abcdef-0000000007.tsync")));
        // A name read from a server's listing must not smuggle path steps into the machine's part.
        QVERIFY(!parse_sync_file_name(QStringLiteral("log-../../x-0000000001.tsync")));
        QVERIFY(!parse_sync_file_name(sync_files::key));
    }

    void listing_and_answers()
    {
        // The first response is the folder itself, marked as a collection, and must be left out.
        // The second is a file, whose address has to lose its folder and have %20 decoded.
        const QByteArray xml = "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">"
                               "<D:response><D:href>/dav/Tarnel/</D:href><D:propstat><D:prop><D:resourcetype>"
                               "<D:collection/></D:resourcetype></D:prop></D:propstat></D:response>"
                               "<D:response><D:href>/dav/Tarnel/a%20b.tsync</D:href><D:propstat><D:prop>"
                               "<D:getetag>\"e1\"</D:getetag><D:resourcetype/><D:getcontentlength>12"
                               "</D:getcontentlength></D:prop></D:propstat></D:response></D:multistatus>";
        const auto entries = read_listing(xml);
        QCOMPARE(int(entries.size()), 1);
        QCOMPARE(entries[0].name, QStringLiteral("a b.tsync"));
        QCOMPARE(entries[0].etag, QByteArray("\"e1\""));
        QCOMPARE(entries[0].size, qint64(12));
        WebDavClient::Reply full;
        // 507 is WebDAV's status for insufficient storage. It gets a sentence of its own, without
        // the request that was passed in.
        full.status = 507;
        QCOMPARE(describe_reply(full, QStringLiteral("PUT x")), QStringLiteral("The server is out of space (507)"));
        WebDavClient::Reply refused;
        refused.status = 401;
        QVERIFY(describe_reply(refused, QString()).contains(QLatin1String("user name or password")));
    }
};

TARNEL_TEST_MAIN(SyncRecordsTest)
#include "tst_sync_records.moc"
