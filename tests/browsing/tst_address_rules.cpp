/*
 * Checks the rules that turn typed text into an address or a search, build search URLs, shorten
 * tab titles and choose the security icon. They are plain functions from values to values, so no
 * window, server or stored setting is needed and the rows can run in any order. Most tests come as
 * a table and a short body that makes the call and compares. Many rows pin down odd results on
 * purpose, such as text that is not trimmed or characters that are not escaped, so a tidier rule
 * will fail here.
 */
#include "browsing/address_rules.h"
#include "browsing/page_display.h"

#include "support/test_main.h"

using Kind = TypedAddress::Kind;
// Needed for the Kind column of the first table. It has to stand outside any namespace and before
// the first use of the type in addColumn or QFETCH.
Q_DECLARE_METATYPE(TypedAddress::Kind)

class AddressRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void typed_text_is_classified_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");

        // Once the text starts with a known scheme, a space no longer turns it into a search, and
        // the text is passed on without any escaping.
        QTest::newRow("http address as typed") << "http://example.com/a b" << Kind::AsTyped << "http://example.com/a b";
        QTest::newRow("https address as typed") << "https://x" << Kind::AsTyped << "https://x";
        QTest::newRow("file address as typed") << "file:///tmp/a.html" << Kind::AsTyped << "file:///tmp/a.html";
        QTest::newRow("host with a dot completed") << "example.com" << Kind::HttpsCompleted << "https://example.com";
        QTest::newRow("dotted IPv4 completed") << "10.0.0.1" << Kind::HttpsCompleted << "https://10.0.0.1";
        QTest::newRow("capital scheme completed") << "HTTP://example.com" << Kind::HttpsCompleted << "https://HTTP://example.com";
        QTest::newRow("ftp address completed") << "ftp://files.example.com" << Kind::HttpsCompleted << "https://ftp://files.example.com";
        QTest::newRow("several words searched") << "x y z" << Kind::Search << "x y z";
        QTest::newRow("host and port without a dot searched") << "localhost:8080" << Kind::Search << "localhost:8080";
        QTest::newRow("about:blank searched") << "about:blank" << Kind::Search << "about:blank";
        // The text is not trimmed. One space at either end is enough to make a search of a good
        // host name, and the space stays in the result.
        QTest::newRow("leading space searched") << " example.com" << Kind::Search << " example.com";
        QTest::newRow("trailing space searched") << "example.com " << Kind::Search << "example.com ";
        QTest::newRow("empty text searched") << "" << Kind::Search << "";
        QTest::newRow("source of an address") << "view-source:http://example.com/" << Kind::AsTyped << "view-source:http://example.com/";
        QTest::newRow("source of a completed host") << "view-source:example.com" << Kind::AsTyped << "view-source:https://example.com";
        // After the prefix a name without a dot is completed too, where the same name on its own
        // would be searched.
        QTest::newRow("source of a bare name") << "view-source:intranet" << Kind::AsTyped << "view-source:https://intranet";
        QTest::newRow("space after a scheme is still an address") << "https:// a" << Kind::AsTyped << "https:// a";
    }

    void typed_text_is_classified()
    {
        QFETCH(QString, typed);
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        const TypedAddress result = classify_typed_text(typed);
        QCOMPARE(result.kind, kind);
        QCOMPARE(result.text, text);
    }

    void the_page_behind_a_source_address_is_judged()
    {
        // Only the prefix goes; path, query and fragment stay as they are. An address without the
        // prefix comes back unchanged.
        QCOMPARE(page_behind(QUrl(QStringLiteral("view-source:https://bad.example/a?b=1#c"))),
                 QUrl(QStringLiteral("https://bad.example/a?b=1#c")));
        QCOMPARE(page_behind(QUrl(QStringLiteral("https://fine.example/"))), QUrl(QStringLiteral("https://fine.example/")));
    }

    void search_urls_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("expected");

        QTest::newRow("Google") << "Google" << "x y z" << "" << "https://www.google.com/search?q=x+y+z";
        QTest::newRow("Bing") << "Bing" << "qt" << "" << "https://www.bing.com/search?q=qt";
        QTest::newRow("DuckDuckGo") << "DuckDuckGo" << "qt" << "" << "https://duckduckgo.com/?q=qt";
        QTest::newRow("Yahoo uses p") << "Yahoo" << "qt" << "" << "https://search.yahoo.com/search?p=qt";
        // An engine that isn't known falls back to Google and is no error, and the next row shows
        // that a name in the wrong case counts as unknown.
        QTest::newRow("unknown engine is Google") << "Lycos" << "qt" << "" << "https://www.google.com/search?q=qt";
        QTest::newRow("engine names are case-sensitive") << "google" << "qt" << "" << "https://www.google.com/search?q=qt";
        // The "{}" is replaced by the query with its spaces turned into plus signs, and the text
        // after the marker is kept, here "&x=1".
        QTest::newRow("Custom with a template") << "Custom" << "a b" << "https://s.example/?k={}&x=1" << "https://s.example/?k=a+b&x=1";
        QTest::newRow("Custom without a template is Google") << "Custom" << "qt" << "" << "https://www.google.com/search?q=qt";
        // The template counts only when the engine is "Custom", so one left over from an earlier
        // choice does no harm.
        QTest::newRow("template of another engine is ignored") << "Bing" << "qt" << "https://s.example/?k={}" << "https://www.bing.com/search?q=qt";
        // Spaces become plus signs and all else is copied, so a typed plus and a space look the
        // same in the result, and "&" or "#" keep their meaning in the URL.
        QTest::newRow("nothing but spaces escaped") << "Google" << "a&b#c%d+e ü" << "" << "https://www.google.com/search?q=a&b#c%d+e+ü";
        QTest::newRow("empty query") << "Google" << "" << "" << "https://www.google.com/search?q=";
        // With no marker there is no place for the query, and it is dropped without an error.
        QTest::newRow("template without a brace unchanged") << "Custom" << "qt" << "https://s.example/" << "https://s.example/";
        QTest::newRow("lone opening brace kept") << "Custom" << "qt" << "https://s.example/?k={" << "https://s.example/?k={";
        // Only the exact pair "{}" is a marker: the inner pair of "{{}}" becomes "qt" and leaves
        // "{qt}", while "{x}" is not touched.
        QTest::newRow("odd braces around a marker") << "Custom" << "qt" << "https://s.example/{{}}/{x}" << "https://s.example/{qt}/{x}";
        QTest::newRow("every marker replaced") << "Custom" << "qt" << "https://s.example/{}/{}" << "https://s.example/qt/qt";
    }

    void search_urls()
    {
        QFETCH(QString, engine);
        QFETCH(QString, query);
        QFETCH(QString, custom);
        QFETCH(QString, expected);
        QCOMPARE(search_url(engine, query, custom), expected);
    }

    void tab_texts_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty") << "" << "";
        QTest::newRow("20 characters whole") << "abcdefghijklmnopqrst" << "abcdefghijklmnopqrst";
        // The limit is 20 characters of the title, not of the result: the first 20 are kept and
        // three dots follow, 23 in all.
        QTest::newRow("21 characters cut") << "abcdefghijklmnopqrstu" << "abcdefghijklmnopqrst...";
        // One character outside the basic plane, which QString stores as two units. Twenty of them
        // have a size() of 40, so a limit counted in units would cut this title after ten, and an
        // odd cut would split a character.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("20 emoji whole") << emoji.repeated(20) << emoji.repeated(20);
        QTest::newRow("21 emoji cut between characters") << emoji.repeated(21) << emoji.repeated(20) + "...";
    }

    void tab_texts()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(tab_text_for_title(title), expected);
        // The window title takes the full page title, also where the tab text is cut.
        QCOMPARE(window_title_for(title), title + " - Tarnel Browser");
    }

    void security_icons_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("icon");
        QTest::newRow("https") << "https://example.com/" << "security-high";
        QTest::newRow("http") << "http://example.com/" << "security-low";
        QTest::newRow("local file") << "file:///tmp/a.html" << "security-low";
        // The comparison is case-sensitive, so only a lower-case "https" gets the high icon. QUrl
        // writes schemes in lower case, so an address that has passed through it meets this rule.
        QTest::newRow("scheme in capitals") << "HTTPS://example.com/" << "security-low";
    }

    void security_icons()
    {
        QFETCH(QString, url);
        QFETCH(QString, icon);
        QCOMPARE(security_icon_for(url), icon);
    }
};

TARNEL_TEST_MAIN(AddressRulesTest)
#include "tst_address_rules.moc"
