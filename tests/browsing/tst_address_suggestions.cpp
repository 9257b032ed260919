// Suggestions while typing an address: what matches, in which order, and the
// keys of the list under the address bar.
#include "app/tarnel_browser.h"
#include "browsing/advanced_web_view.h"
#include "stores/enhanced_bookmarks_manager.h"
#include "stores/enhanced_history_manager.h"
#include "stores/suggestion_index.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"

#include <QLineEdit>
#include <QListWidget>
#include <QWebEngineView>

using testsupport::OpenWindow;
using testsupport::press;

namespace {

// In milliseconds. It is an upper limit for pages to load and the index to fill; the waits end as
// soon as their condition holds.
constexpr int web_timeout = 30000;

// A fixed time handed to the index, so that the age of a visit, and with it the ranking, doesn't
// depend on the day the tests run.
const QDateTime now = QDateTime(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);

// Makes an entry for a page last visited the given number of days before the fixed time; the final
// false means that it is not a bookmark.
SuggestionEntry visited(const QString &url, const QString &title, int visits, int days_ago)
{
    return {url, title, visits, now.addDays(-days_ago), false};
}

QStringList urls_of(const std::vector<SuggestionEntry> &entries)
{
    QStringList urls;
    for (const SuggestionEntry &entry : entries)
        urls << entry.url;
    return urls;
}

}  // namespace

class AddressSuggestionsTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

    static QListWidget *list_of(TarnelBrowser *window)
    {
        // The list is searched for among the top-level widgets, since it is a window of its own
        // and not a child of the browser window. Hidden ones are passed over, so null means that
        // no suggestions are showing.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *list = qobject_cast<QListWidget *>(top);
            if (list && list->objectName() == QLatin1String("AddressSuggestions") && list->isVisible())
                return list;
        }
        Q_UNUSED(window);
        return nullptr;
    }

    static QStringList rows(QListWidget *list)
    {
        QStringList texts;
        // A null list gives no rows, so a comparison fails with a readable message instead of a
        // crash.
        for (int i = 0; list && i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    static void type(TarnelBrowser *window, const QString &text)
    {
        // Ctrl+L moves to the address bar so that the keys replace the address there; the tests
        // below expect to find just the typed text in it.
        press(window, Qt::Key_L, Qt::ControlModifier);
        QTest::keyClicks(window->url_bar, text);
    }

private slots:
    void initTestCase()
    {
        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
        // Seeded before the first window, which reads the history into the
        // suggestions.
        EnhancedHistoryManager history;
        // Three visits against one put Garden above Garage when both match.
        for (int i = 0; i < 3; ++i)
            history.add_to_history(server.titled(QStringLiteral("Garden")).toString(), QStringLiteral("Garden"));
        history.add_to_history(server.titled(QStringLiteral("Garage")).toString(), QStringLiteral("Garage"));
        history.add_to_history(server.titled(QStringLiteral("Kitchen")).toString(), QStringLiteral("Kitchen"));
        EnhancedBookmarksManager().add_bookmark(server.titled(QStringLiteral("Gardening")).toString(),
                                                QStringLiteral("Gardening Club"), QString(), QString());
    }

    void matches_and_ranks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        // The older page has 20 visits but the last was 400 days ago; five visits with the last
        // one yesterday count for more.
        QTest::newRow("one word, by frecency") << "news" << QStringList{"https://daily.example/news", "https://old.example/news"};
        QTest::newRow("every word, any order, any case") << "BLOG rust" << QStringList{"https://blog.example/rust"};
        // Each word is looked for on its own, so "die" may stand between them, and letters outside
        // ASCII are matched without regard to case too.
        QTest::newRow("title words count") << "über straße" << QStringList{"https://de.example/a"};
        // The bookmark has no visits and no date at all, and still comes before a page visited
        // once 20 days ago.
        QTest::newRow("a bookmark outranks a few visits") << "shop" << QStringList{"https://shop.example/", "https://shop.example/old"};
        QTest::newRow("no match") << "nothing-like-it" << QStringList{};
    }

    void matches_and_ranks()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        SuggestionIndex index;
        index.add({visited("https://old.example/news", "Old news", 20, 400),
                   visited("https://daily.example/news", "Daily", 5, 1),
                   visited("https://blog.example/rust", "Rust Blog", 1, 1),
                   visited("https://blog.example/go", "Go Blog", 1, 1),
                   visited("https://de.example/a", "Über die Straße", 1, 1),
                   visited("https://shop.example/old", "Shop", 1, 20),
                   {"https://shop.example/", "The Shop", 0, QDateTime(), true}});
        // The entries are added in a different order from the expected one, so the result can't
        // come from insertion order.
        QCOMPARE(urls_of(index.query(typed, now)), expected);
    }

    void at_most_eight_and_inline_completion()
    {
        SuggestionIndex index;
        std::vector<SuggestionEntry> many;
        // All 20 match "site", and their visits differ from 1 to 20, so the limit of eight really
        // has something to cut.
        for (int i = 0; i < 20; ++i)
            many.push_back(visited(QStringLiteral("https://site%1.example/").arg(i), "Site", i + 1, 1));
        many.push_back(visited("https://www.github.com/", "GitHub", 50, 1));
        many.push_back(visited("https://gitlab.example/", "GitLab", 2, 1));
        index.add(many);
        QCOMPARE(index.query(QStringLiteral("site"), now).size(), std::size_t(8));
        QCOMPARE(index.inline_completion(QStringLiteral("git"), now), std::optional<QString>("github.com/"));
        // The typed letters keep their case and only the rest is added: "GitL" plus "ab.example/".
        QCOMPARE(index.inline_completion(QStringLiteral("GitL"), now), std::optional<QString>("GitLab.example/"));
        // Completion works only on a text that an address begins with. Two words can match in
        // query(), but no address starts with them.
        QVERIFY(!index.inline_completion(QStringLiteral("git hub"), now));
        index.add_bookmark(QStringLiteral("https://kept.example/"), QStringLiteral("Kept"));
        // Drops the visited pages and keeps bookmarks. The site and GitLab addresses contain
        // "example" as well, so they would show up in the next query if any were left.
        index.forget_visits();
        QCOMPARE(urls_of(index.query(QStringLiteral("example"), now)), QStringList{"https://kept.example/"});
    }

    void typing_shows_ranked_suggestions_and_keys_open_them()
    {
        OpenWindow window;
        // The index fills after the window has opened, so typing has to wait for it. Four entries
        // are seeded: Garden, Garage, Kitchen and the bookmark; repeated visits make no extra
        // entry.
        QTRY_VERIFY_WITH_TIMEOUT(shared_suggestions().size() >= 4, web_timeout);
        type(window.get(), QStringLiteral("gar"));
        QListWidget *list = list_of(window.get());
        QVERIFY(list);
        // Garden has three visits, the bookmark comes next and Garage with one visit follows.
        // Kitchen doesn't match, and the offer to search for the typed text is the last row.
        QCOMPARE(rows(list),
                 (QStringList{"Garden — " + server.titled("Garden").toString(),
                              "Gardening Club — " + server.titled("Gardening").toString(),
                              "Garage — " + server.titled("Garage").toString(), "Search Google for \"gar\""}));

        // Escape closes the list and keeps what was typed.
        QTest::keyClick(window->url_bar, Qt::Key_Escape);
        QVERIFY(!list->isVisible());
        QCOMPARE(window->url_bar->text(), QStringLiteral("gar"));

        // One more letter makes it "gard" and brings the list back, so Escape closes it for the
        // moment and doesn't turn suggestions off.
        QTest::keyClick(window->url_bar, Qt::Key_D);
        QVERIFY(list->isVisible());
        // Nothing is chosen until Down moves to the first row; Return then opens that row, Garden,
        // and not the typed text.
        QTest::keyClick(window->url_bar, Qt::Key_Down);
        QTest::keyClick(window->url_bar, Qt::Key_Return);
        QVERIFY(!list->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Garden - Tarnel Browser"), web_timeout);
    }

    void tab_completes_the_address_inline()
    {
        OpenWindow window;
        QTRY_VERIFY_WITH_TIMEOUT(shared_suggestions().size() >= 4, web_timeout);
        // Typed without the scheme, up to a prefix that Garden, Garage and Gardening share, so the
        // ranking decides which address completes it.
        const QString typed = QStringLiteral("127.0.0.1:%1/title/Ga").arg(server.port());
        type(window.get(), typed);
        QTest::keyClick(window->url_bar, Qt::Key_Tab);
        const QString completed = server.titled("Garden").toString().mid(QStringLiteral("http://").size());
        QCOMPARE(window->url_bar->text(), completed);
        // Just the added part is selected, so typing on replaces it and the user's own text stays.
        QCOMPARE(window->url_bar->selectedText(), completed.mid(typed.size()));
        // Tab normally moves the focus to the next widget, so the address bar has to take the key
        // itself.
        QVERIFY(window->url_bar->hasFocus());
        QTest::keyClick(window->url_bar, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Garden - Tarnel Browser"), web_timeout);
    }

    void a_private_window_suggests_and_records_nothing()
    {
        // The argument opens a private window. Suggestions from the shared history are still
        // offered there; it is the visit that must leave no trace.
        OpenWindow window(true);
        QTRY_VERIFY_WITH_TIMEOUT(shared_suggestions().size() >= 4, web_timeout);
        const auto before = EnhancedHistoryManager().get_history();
        type(window.get(), QStringLiteral("kitch"));
        QListWidget *list = list_of(window.get());
        QVERIFY(list);
        // visualItemRect() is in the coordinates of the viewport, so the click has to go to the
        // viewport and not to the list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        // Waits until the page has loaded before the history is read again; an earlier look would
        // find it unchanged in a normal window too.
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Kitchen - Tarnel Browser"), web_timeout);
        const auto after = EnhancedHistoryManager().get_history();
        QCOMPARE(after->size(), before->size());
        // A repeated visit can raise a count without adding an entry, and Kitchen is already in
        // the history, so comparing the sizes alone could miss it.
        QCOMPARE(after->front().visit_count, before->front().visit_count);
    }
};

TARNEL_TEST_MAIN(AddressSuggestionsTest)
#include "tst_address_suggestions.moc"
