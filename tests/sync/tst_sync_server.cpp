// Two profiles of this browser syncing through one real WebDAV server.
#include "browsing/session_store.h"
#include "settings/data_locations.h"
#include "stores/enhanced_bookmarks_manager.h"
#include "stores/enhanced_history_manager.h"
#include "stores/enhanced_password_manager.h"
#include "stores/never_save_sites.h"
#include "support/files.h"
#include "support/memory_records.h"
#include "support/test_main.h"
#include "support/webdav_server.h"
#include "sync/profile_records.h"
#include "sync/sync_engine.h"

#include <QDirIterator>
#include <QSettings>
#include <QTcpServer>
#include <QtTest>

using namespace std::chrono;
using testsupport::WebDavServer;

namespace {

// One machine: a home of its own, its stores and its sync. Its stores are
// reached while it is the one entered.
class Machine
{
public:
    // skew moves only the engine's clock, so one process can play machines whose clocks disagree.
    Machine(const QString &name, const QUrl &server, milliseconds skew = {})
        : engine(records, QDir(dir.path()).filePath(QStringLiteral("sync-state")),
                 [skew] { return system_clock::now() + skew; }, seconds(3))
    {
        account.server = server;
        account.user = WebDavServer::user;
        account.password = WebDavServer::password;
        // The same for each machine, so two machines given the same server folder share one
        // account.
        account.passphrase = QStringLiteral("a long shared passphrase");
        account.machine_name = name;
        // Setting a bit in the top hex digit keeps the id at 16 digits however small the hash is:
        // 0xab becomes 10000000000000ab.
        account.machine_id = QString::number(qHash(name) | 0x1000000000000000ULL, 16).right(16);
        // The newest machine is left entered, so stores opened right after its construction are
        // its own. After building two machines a test is in the second and has to enter the first
        // again.
        enter();
    }

    // Points the whole process at this machine's home, so only one machine can be current at a
    // time and two cannot sync in parallel threads. The tests build a new store object for each
    // use, after entering, so that it opens the files of the right machine.
    void enter() const
    {
        const QString home = dir.path();
        for (const auto &[variable, folder] : {std::pair{"HOME", ""}, {"XDG_CONFIG_HOME", "/.config"},
                                                {"XDG_DATA_HOME", "/.local/share"}, {"XDG_CACHE_HOME", "/.cache"}})
            qputenv(variable, QFile::encodeName(home + QLatin1String(folder)));
        // QSettings works out its user paths once per process, so changing the environment alone
        // would leave the settings in the earlier home.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home + QStringLiteral("/.config"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home + QStringLiteral("/.config"));
    }

    // Enters first, since the engine's records are read from and written to whichever home is
    // current. The machine stays entered afterwards.
    SyncOutcome sync()
    {
        enter();
        return engine.run(account);
    }

    // Everything synced, as one comparable text.
    QStringList holdings() const
    {
        // This switches the current machine too, so a test that compares two machines has to enter
        // the one it wants to change next.
        enter();
        QStringList all;
        for (const QVariant &record : EnhancedBookmarksManager().get_bookmarks()) {
            const QVariantMap b = record.toMap();
            all << QStringLiteral("bookmark %1 %2 %3 %4").arg(b.value("url").toString(), b.value("title").toString(),
                                                               b.value("folder").toString(), b.value("tags").toString());
        }
        const auto visits = EnhancedHistoryManager().get_history(1000);
        for (const HistoryVisit &visit : visits.value())
            all << QStringLiteral("visit %1 %2").arg(visit.url, visit.title);
        const auto logins = EnhancedPasswordManager().get_saved_logins();
        for (const SavedLogin &login : logins.value())
            all << QStringLiteral("login %1 %2 %3").arg(login.url, login.username, login.password);
        for (const QString &site : never_save_sites())
            all << QStringLiteral("never %1").arg(site);
        // Sorted so that two machines compare equal by what they hold, whatever order their stores
        // list it in.
        all.sort();
        return all;
    }

    // The order of these members matters: the engine is built from dir's path and from records, so
    // both have to be declared above it.
    QTemporaryDir dir;
    ProfileRecords records;
    SyncEngine engine;
    SyncAccount account;
};

// Writes a session file with one window holding these tabs, from which the next sync takes the
// machine's open tabs. It leaves the machine entered.
void open_tabs(const Machine &machine, const std::vector<std::pair<QString, QString>> &tabs)
{
    machine.enter();
    WindowState window;
    for (const auto &[url, title] : tabs)
        window.tabs.push_back({QUrl(url), title, QByteArray()});
    QString problem;
    QVERIFY2(SessionStore(session_file_path()).write({window}, &problem), qPrintable(problem));
}

// Reads the served folder from disk and not over WebDAV, so it sees what is really stored. Paths
// are relative to the top, such as "four/" followed by the file name. Comparing two of these maps
// shows a file added, removed or changed in size.
QMap<QString, qint64> server_files(const WebDavServer &server)
{
    QMap<QString, qint64> files;
    const QDir top(server.folder());
    QDirIterator it(server.folder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files.insert(top.relativeFilePath(it.filePath()), it.fileInfo().size());
    }
    return files;
}

// The files under `folder` that hold any of `secrets`, in any encoding.
QStringList files_holding(const QString &folder, const QStringList &secrets)
{
    QStringList found;
    // A file that holds two of the secrets is listed twice, which does not matter to callers that
    // expect an empty list.
    for (const QString &secret : secrets)
        found += testsupport::files_holding(folder, secret);
    return found;
}

// The map's keys come sorted and the sequence in a name is padded with zeros, so 0000000009 comes
// before 0000000010 and the last match is the newest. The result is empty when the machine has no
// log in that folder.
QString newest_log(const WebDavServer &server, const QString &folder, const QString &machine_id)
{
    QString newest;
    for (const QString &path : server_files(server).keys()) {
        if (path.startsWith(folder + QStringLiteral("log-") + machine_id))
            newest = path;
    }
    return newest;
}

// A macro and not a function, so that a failed check returns from the test slot itself and reports
// the line of the sync that failed. The do-while makes it one statement, usable as a loop body
// without braces.
#define SYNCED(machine)                                                                                   \
    do {                                                                                                  \
        const SyncOutcome outcome = (machine).sync();                                                     \
        QVERIFY2(outcome.ok, qPrintable(outcome.problem));                                                \
    } while (false)

}  // namespace

// The slots share one server, and each works in a top folder of its own, "one/" to "seven/", so
// one slot's files do not reach another's machines.
class SyncServerTest : public QObject
{
    Q_OBJECT

private slots:
    // When this check fails, Qt Test runs none of the other slots, so they need not check the
    // server again.
    void initTestCase() { QVERIFY2(server.started(), "rclone serve webdav did not start"); }

    void two_profiles_converge_and_the_server_learns_nothing()
    {
        // Construction has entered the desk, so the stores filled below are the desk's until the
        // laptop is built.
        Machine desk(QStringLiteral("Desk"), server.url(QStringLiteral("one/")));
        EnhancedBookmarksManager().add_bookmark(QStringLiteral("https://private-bank.tarnel.test/account"),
                                                QStringLiteral("My Secret Title"), QStringLiteral("Money"),
                                                QStringLiteral("bank,private"));
        EnhancedHistoryManager().add_to_history(QStringLiteral("https://diary.tarnel.test/entry"),
                                                QStringLiteral("Dear Diary"));
        QVERIFY(EnhancedPasswordManager().save_password(QStringLiteral("https://login.tarnel.test"),
                                                        QStringLiteral("alice.secret"), QStringLiteral("hunter2-secret")));
        add_never_save_site(QStringLiteral("https://never.tarnel.test"));
        open_tabs(desk, {{QStringLiteral("https://reading.tarnel.test/long"), QStringLiteral("Long Read")}});
        SYNCED(desk);

        Machine laptop(QStringLiteral("Laptop"), server.url(QStringLiteral("one/")));
        EnhancedBookmarksManager().add_bookmark(QStringLiteral("https://laptop.tarnel.test/"), QStringLiteral("Laptop's"));
        open_tabs(laptop, {});
        // Called directly and not through SYNCED, because the remote tabs in the outcome are
        // needed below.
        const SyncOutcome first = laptop.sync();
        QVERIFY2(first.ok, qPrintable(first.problem));
        QCOMPARE(int(first.remote_tabs.size()), 1);
        QCOMPARE(first.remote_tabs[0].machine_name, QStringLiteral("Desk"));
        QCOMPARE(first.remote_tabs[0].tabs.at(0).first, QStringLiteral("https://reading.tarnel.test/long"));
        // The desk synced before the laptop's bookmark was sent, so it needs a second sync to
        // fetch it.
        SYNCED(desk);

        const QStringList held = desk.holdings();
        QCOMPARE(laptop.holdings(), held);
        // Equality alone would also hold if both machines had lost the same record, so one record
        // of each kind is looked for by its text.
        for (const char *expected : {"bookmark https://laptop.tarnel.test/ Laptop's", "visit https://diary.tarnel.test/entry",
                                     "login https:/login.tarnel.test alice.secret hunter2-secret",
                                     "never https://never.tarnel.test"})
            QVERIFY2(!held.filter(QLatin1String(expected)).isEmpty(), expected);

        // Every file on the server, in every form a secret could take there;
        // and on both machines, the password.
        const QStringList secrets = {QStringLiteral("private-bank.tarnel.test"), QStringLiteral("My Secret Title"),
                                     QStringLiteral("diary.tarnel.test"), QStringLiteral("alice.secret"),
                                     QStringLiteral("hunter2-secret"), QStringLiteral("reading.tarnel.test"),
                                     QStringLiteral("Laptop"), WebDavServer::password};
        QCOMPARE(files_holding(server.folder(), secrets), QStringList());
        // Makes sure the search above had files to look through, as an empty folder would have
        // passed it too.
        QVERIFY(server_files(server).size() >= 3);
        // The home holds the sync state as well as the stores, so this covers the password in
        // both.
        for (const Machine *machine : {&desk, &laptop})
            QCOMPARE(files_holding(machine->dir.path(), {QStringLiteral("hunter2-secret")}), QStringList());
    }

    // Both machines change and delete while apart; once both have synced
    // (in either order) they hold the same, and no deletion came back.
    void edits_and_deletions_made_apart_converge()
    {
        Machine a(QStringLiteral("A"), server.url(QStringLiteral("two/")));
        Machine b(QStringLiteral("B"), server.url(QStringLiteral("two/")));
        // b was built last and is the one entered, so a has to be entered again before its stores
        // are filled.
        a.enter();
        for (const char *url : {"https://x.tarnel.test/", "https://y.tarnel.test/", "https://z.tarnel.test/"})
            EnhancedBookmarksManager().add_bookmark(QLatin1String(url), QStringLiteral("start"));
        QVERIFY(EnhancedPasswordManager().save_password(QStringLiteral("https://l.tarnel.test"), QStringLiteral("lee"),
                                                        QStringLiteral("pw-1")));
        SYNCED(a);
        SYNCED(b);
        // Fixes a common starting point. Without it a record missing later could be one that did
        // not arrive instead of one that was deleted.
        QCOMPARE(b.holdings(), a.holdings());

        a.enter();
        // Adding an address that is already held changes its title. While apart, both machines
        // edit x, A deletes y and the login, and B deletes z and adds w.
        EnhancedBookmarksManager().add_bookmark(QStringLiteral("https://x.tarnel.test/"), QStringLiteral("A's title"));
        EnhancedBookmarksManager().remove_bookmark(QStringLiteral("https://y.tarnel.test/"));
        EnhancedPasswordManager().delete_password(QStringLiteral("https://l.tarnel.test"), QStringLiteral("lee"));
        b.enter();
        EnhancedBookmarksManager().add_bookmark(QStringLiteral("https://x.tarnel.test/"), QStringLiteral("B's title"));
        EnhancedBookmarksManager().remove_bookmark(QStringLiteral("https://z.tarnel.test/"));
        EnhancedBookmarksManager().add_bookmark(QStringLiteral("https://w.tarnel.test/"), QStringLiteral("new on B"));
        // A sends its changes, B reads them and sends its own, and A needs the second sync to get
        // B's. Changes are stamped when a sync finds them, so B, syncing after A, gives x the
        // later stamp.
        SYNCED(a);
        SYNCED(b);
        SYNCED(a);
        const QStringList held = a.holdings();
        QCOMPARE(b.holdings(), held);
        QVERIFY(held.filter(QLatin1String("y.tarnel.test")).isEmpty());
        QVERIFY(held.filter(QLatin1String("z.tarnel.test")).isEmpty());
        QVERIFY(held.filter(QLatin1String("l.tarnel.test")).isEmpty());
        QCOMPARE(held.filter(QLatin1String("w.tarnel.test")).size(), 1);
        // The machine that synced its edit last wrote last.
        QCOMPARE(held.filter(QLatin1String("x.tarnel.test")), QStringList{"bookmark https://x.tarnel.test/ B's title  "});
    }

    // A clock five hours behind: an edit made after reading another
    // machine's still wins over it.
    void an_edit_after_reading_wins_whatever_the_clocks_say()
    {
        Machine right(QStringLiteral("Right"), server.url(QStringLiteral("three/")));
        // Only the engine's clock is five hours behind; the stores still run on the machine's real
        // time.
        Machine slow(QStringLiteral("Slow"), server.url(QStringLiteral("three/")), -hours(5));
        right.enter();
        EnhancedBookmarksManager().add_bookmark(QStringLiteral("https://c.tarnel.test/"), QStringLiteral("right first"));
        SYNCED(right);
        // Slow reads Right's edit here, which lifts its clock past that edit's stamp. Without this
        // sync its own edit would be stamped five hours earlier and lose.
        SYNCED(slow);
        slow.enter();
        EnhancedBookmarksManager().add_bookmark(QStringLiteral("https://c.tarnel.test/"), QStringLiteral("slow later"));
        SYNCED(slow);
        SYNCED(right);
        // The two spaces at the end come from the empty folder and tags in the bookmark's line.
        QCOMPARE(right.holdings(), QStringList{"bookmark https://c.tarnel.test/ slow later  "});
        QCOMPARE(slow.holdings(), right.holdings());
    }

    // The history keeps a visit's first title: two machines that visited an
    // address under different titles settle, and send nothing more.
    void visits_under_different_titles_settle()
    {
        Machine a(QStringLiteral("A"), server.url(QStringLiteral("seven/")));
        Machine b(QStringLiteral("B"), server.url(QStringLiteral("seven/")));
        const QString url = QStringLiteral("https://news.tarnel.test/today");
        a.enter();
        QVERIFY(EnhancedHistoryManager().add_to_history(url, QStringLiteral("Today on A")));
        b.enter();
        QVERIFY(EnhancedHistoryManager().add_to_history(url, QStringLiteral("Today on B")));
        // Two syncs each let both visits travel both ways before the files are counted.
        for (Machine *machine : {&a, &b, &a, &b})
            SYNCED(*machine);
        // The count after settling is the reference. A machine that kept taking its own first
        // title for a local change would send another log at each sync, and the four syncs below
        // would raise the count.
        const int files = server_files(server).keys().filter(QStringLiteral("seven/")).size();
        for (Machine *machine : {&a, &b, &a, &b})
            SYNCED(*machine);
        QCOMPARE(server_files(server).keys().filter(QStringLiteral("seven/")).size(), files);
        // Only the number of visits is checked, since each history may go on showing the title it
        // had first.
        QCOMPARE(a.holdings().filter(QLatin1String("news.tarnel.test")).size(), 1);
        QCOMPARE(b.holdings().filter(QLatin1String("news.tarnel.test")).size(), 1);
    }

    void faults_leave_both_sides_intact_and_name_the_reason()
    {
        Machine a(QStringLiteral("A"), server.url(QStringLiteral("four/")));
        Machine b(QStringLiteral("B"), server.url(QStringLiteral("four/")));
        a.enter();
        EnhancedBookmarksManager().add_bookmark(QStringLiteral("https://kept.tarnel.test/"), QStringLiteral("kept"));
        SYNCED(a);
        SYNCED(b);
        const QStringList b_held = b.holdings();
        // Runs a sync that has to fail: the outcome must name the reason, and the server's files
        // must be the same by name and size as before.
        const auto refused = [&](Machine &machine, const char *reason) {
            const QMap<QString, qint64> before = server_files(server);
            const SyncOutcome outcome = machine.sync();
            QVERIFY2(!outcome.ok && outcome.problem.contains(QLatin1String(reason)), qPrintable(outcome.problem));
            QCOMPARE(server_files(server), before);
        };

        QTcpServer silent;  // takes the connection, never answers
        // The system completes connections for a listening socket even if nobody accepts them, so
        // the client connects and then waits for an answer in vain.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const QUrl server_url = b.account.server;
        b.account.server = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
        refused(b, "no answer within");
        // With the listener closed the same port refuses connections, which must be reported as a
        // different fault from a silent server.
        silent.close();
        refused(b, "Could not reach the server");
        b.account.server = server_url;
        b.account.password = QStringLiteral("not the password");
        refused(b, "401");
        b.account.password = WebDavServer::password;
        // The login is right again, so this sync reaches the files and fails on the passphrase
        // alone.
        b.account.passphrase = QStringLiteral("another passphrase");
        refused(b, "passphrase is not the one");
        b.account.passphrase = a.account.passphrase;
        // None of the four failed syncs has changed what b holds.
        QCOMPARE(b.holdings(), b_held);
        // A server that takes no more files (full, or read-only): what was
        // changed here stays here, to be sent once it takes them again.
        const WebDavServer refusing(server);
        QVERIFY(refusing.started());
        b.enter();
        EnhancedBookmarksManager().add_bookmark(QStringLiteral("https://waiting.tarnel.test/"), QStringLiteral("w"));
        const QStringList b_changed = b.holdings();
        b.account.server = refusing.url(QStringLiteral("four/"));
        // Reading still works on this server, so the sync gets as far as sending its log, and the
        // message names that request.
        refused(b, "to PUT log-");
        QCOMPARE(b.holdings(), b_changed);
        b.account.server = server_url;
        // The failed sync must not have marked the new bookmark as sent, or it would be missing
        // from this one and a would not get it.
        SYNCED(b);
        SYNCED(a);
        QCOMPARE(a.holdings().filter(QLatin1String("waiting.tarnel.test")).size(), 1);

        // A file altered, and one cut short, on the server: skipped and
        // named, the rest of the sync done.
        int round = 0;
        // The first way flips one bit near the end and leaves the size as it was; the second cuts
        // off half of the file.
        for (const auto &spoil : std::vector<std::function<void(QByteArray &)>>{
                 [](QByteArray &data) { data[data.size() - 3] = char(data[data.size() - 3] ^ 0x20); },
                 [](QByteArray &data) { data.chop(data.size() / 2); }}) {
            a.enter();
            EnhancedBookmarksManager().add_bookmark(QStringLiteral("https://spoilt-%1.tarnel.test/").arg(++round),
                                                    QStringLiteral("x"));
            SYNCED(a);
            // The log just written carries the new bookmark, while "kept" went out in an earlier
            // file. Spoiling this one must therefore cost b only the new bookmark.
            const QString path = newest_log(server, QStringLiteral("four/"), a.account.machine_id);
            const QString name = QFileInfo(path).fileName();
            QFile file(QDir(server.folder()).filePath(path));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray data = file.readAll();
            spoil(data);
            // The file is emptied before writing, because the cut data is shorter and would
            // otherwise leave the old end in place.
            QVERIFY(file.resize(0) && file.seek(0) && file.write(data) == data.size());
            file.close();
            b.enter();
            // In the first round this gives b a change of its own to send, which shows that the
            // sync goes on past the bad file.
            EnhancedBookmarksManager().add_bookmark(QStringLiteral("https://b-side.tarnel.test/"), QStringLiteral("b"));
            const SyncOutcome outcome = b.sync();
            // A skipped file makes the outcome not ok, even though the rest of the sync was done.
            QVERIFY(!outcome.ok);
            QCOMPARE(outcome.skipped, QStringList{name});
            QVERIFY2(outcome.problem.contains(name), qPrintable(outcome.problem));
            const QStringList held = b.holdings();
            QVERIFY(held.filter(QLatin1String("spoilt")).isEmpty());
            QCOMPARE(held.filter(QLatin1String("kept.tarnel.test")).size(), 1);
            QCOMPARE(held.filter(QLatin1String("b-side.tarnel.test")).size(), 1);
            // The next round expects exactly one skipped name, so this round's spoilt file has to
            // go.
            QFile::remove(file.fileName());
        }
    }

    // Two machines set a new folder up and sync at the same moment, again
    // and again; then each syncs once more and both hold the same.
    void machines_syncing_at_the_same_moment_converge()
    {
        // Records in memory are used because a Machine depends on the environment of the whole
        // process, which two threads cannot each have their own way.
        testsupport::MemoryRecords one, two;
        for (int i = 0; i < 20; ++i) {
            one.held.push_back({sync_kinds::bookmark, QStringLiteral("https://one-%1.tarnel.test/").arg(i),
                                QJsonObject{{QStringLiteral("title"), QStringLiteral("one %1").arg(i)}}});
            two.held.push_back({sync_kinds::bookmark, QStringLiteral("https://two-%1.tarnel.test/").arg(i),
                                QJsonObject{{QStringLiteral("title"), QStringLiteral("two %1").arg(i)}}});
        }
        QTemporaryDir homes;
        SyncEngine first(one, homes.filePath(QStringLiteral("one"))), second(two, homes.filePath(QStringLiteral("two")));
        SyncAccount account{server.url(QStringLiteral("five/")), WebDavServer::user, WebDavServer::password,
                            QStringLiteral("same moment"), QStringLiteral("00000000000000f1"), QStringLiteral("One"), {}, 90};
        SyncAccount other = account;
        // A machine's id is part of its file names, so two machines of one account need different
        // ids to keep from writing the same file.
        other.machine_id = QStringLiteral("00000000000000f2");
        // Both rename one bookmark each round.
        const auto rename = [](testsupport::MemoryRecords &machine, const QString &title) {
            const LocalRecord shared{sync_kinds::bookmark, QStringLiteral("https://shared.tarnel.test/"),
                                     QJsonObject{{QStringLiteral("title"), title}}};
            // Applied and not appended, so that later rounds replace the title instead of holding
            // the bookmark twice.
            machine.apply({shared}, {}, nullptr);
        };
        // In the first round the folder is new, so both engines set it up at once; the later
        // rounds have them write to one that exists.
        for (int round = 0; round < 3; ++round) {
            rename(one, QStringLiteral("one's %1").arg(round));
            rename(two, QStringLiteral("two's %1").arg(round));
            // Each thread writes only its own element, and the test reads them after wait() has
            // returned, so no lock is needed.
            SyncOutcome outcomes[2];
            std::unique_ptr<QThread> threads[2] = {
                std::unique_ptr<QThread>(QThread::create([&] { outcomes[0] = first.run(account); })),
                std::unique_ptr<QThread>(QThread::create([&] { outcomes[1] = second.run(other); }))};
            for (auto &thread : threads)
                thread->start();
            for (auto &thread : threads)
                QVERIFY(thread->wait(60000));
            for (const SyncOutcome &outcome : outcomes)
                QVERIFY2(outcome.ok, qPrintable(outcome.problem));
        }
        // In the last round either engine may have listed the files before the other had sent its
        // own. First, second, then first again lets each read what the other sent last.
        QVERIFY(first.run(account).ok);
        QVERIFY(second.run(other).ok);
        QVERIFY(first.run(account).ok);
        QCOMPARE(one.holdings(), two.holdings());
        // Twenty bookmarks from each machine and the one both renamed.
        QCOMPARE(one.holdings().size(), 41);
    }

    // A machine's many small files are folded into one snapshot, and a
    // machine joining later gets everything from it.
    void many_files_become_one_snapshot()
    {
        testsupport::MemoryRecords busy, late;
        QTemporaryDir homes;
        SyncEngine busy_sync(busy, homes.filePath(QStringLiteral("busy"))),
            late_sync(late, homes.filePath(QStringLiteral("late")));
        SyncAccount account{server.url(QStringLiteral("six/")), WebDavServer::user, WebDavServer::password,
                            QStringLiteral("folded"), QStringLiteral("00000000000000b1"), QStringLiteral("Busy"), {}, 90};
        // The loop makes one run more than logs_before_snapshot, and each run has a new bookmark
        // to send, which takes the number of logs to the point where they are folded.
        for (int i = 0; i <= SyncEngine::logs_before_snapshot; ++i) {
            busy.held.push_back({sync_kinds::bookmark, QStringLiteral("https://page-%1.tarnel.test/").arg(i),
                                 QJsonObject{{QStringLiteral("title"), QStringLiteral("page %1").arg(i)}}});
            // Removes page-0, the oldest, after it has been sent, so the snapshot has a deletion
            // to take in as well as additions.
            if (i == 3)
                busy.held.erase(busy.held.begin());
            QVERIFY(busy_sync.run(account).ok);
        }
        const QStringList files = server_files(server).keys().filter(QStringLiteral("six/"));
        QCOMPARE(files.filter(QStringLiteral("/snap-")).size(), 1);
        // The logs that went into the snapshot must be gone from the server, not just copied into
        // it.
        QVERIFY(files.filter(QStringLiteral("/log-")).size() < SyncEngine::logs_before_snapshot);
        // Only the id changes, so the late machine joins the same account as another member. It
        // starts with no records and no sync state.
        account.machine_id = QStringLiteral("00000000000000b2");
        const SyncOutcome joined = late_sync.run(account);
        QVERIFY2(joined.ok, qPrintable(joined.problem));
        QCOMPARE(late.holdings(), busy.holdings());
        // One more than logs_before_snapshot was added and page-0 was deleted, which leaves
        // exactly that number. A late machine that still had page-0 would hold one too many.
        QCOMPARE(late.holdings().size(), SyncEngine::logs_before_snapshot);
    }

private:
    // Built with the test object, so one rclone process serves all the slots and is stopped when
    // the object is destroyed.
    WebDavServer server;
};

TARNEL_TEST_MAIN(SyncServerTest)
#include "tst_sync_server.moc"
