/*
 * Checks the filter code from list text to verdict: how a line is classified, what a set of rules
 * blocks, which parameters go, how lists and their cache load, and how the shared filter follows
 * its folder. Table rows and seeded random rules are decided both by the compiled filter and by a
 * slow reference built on regular expressions. Both work from the same parsed rules, so a parsing
 * mistake shows only against the expected values in the tables. Loading tests use temporary
 * folders, but the two shared-filter tests write into the browser's own lists folder.
 */
#include "preferences/filter_lists_view.h"
#include "protection/compiled_filter.h"
#include "protection/filter_lists.h"
#include "protection/filter_pattern.h"
#include "protection/tracking_params.h"
#include "protection/public_suffixes.h"
#include "protection/security_manager.h"
#include "protection/shared_filter.h"
#include "settings/data_locations.h"
#include "support/files.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// An obviously correct reading of the rules, one at a time: each pattern as
// a regular expression, each option as a plain test.
class ReferenceFilter
{
public:
    explicit ReferenceFilter(const std::vector<FilterRule> &rules) : rules_(rules) {}

    bool should_block(const QString &url, std::uint32_t type, const QString &page) const
    {
        bool blocked = false;
        for (const FilterRule &rule : rules_) {
            if (!rule.exception && applies(rule, url, type, page)) {
                // Returns before the exceptions are looked at, which is what lets an important
                // rule beat them.
                if (rule.important)
                    return true;
                blocked = true;
            }
        }
        if (!blocked)
            return false;
        for (const FilterRule &rule : rules_) {
            // A page's own load is judged by its own address alone.
            if (rule.exception
                && (applies(rule, url, type, page)
                    || (!page.isEmpty() && type != filter_type::document
                        && applies(rule, page, filter_type::document, QString()))))
                return false;
        }
        return true;
    }

private:
    static QString host_of(const QString &url)
    {
        // Brings both spellings of a host to one form: bücher.de becomes xn--bcher-kva.de, and
        // "ads.com." loses its final dot. Without this, the same host could fail to equal itself
        // in the comparisons below.
        QString host = QString::fromLatin1(QUrl::toAce(QUrl(url).host())).toLower();
        if (host.endsWith(QLatin1Char('.')))
            host.chop(1);
        return host;
    }

    // "name.*" is the name before any public suffix: spelled out with the
    // host's own suffix, it is a plain domain.
    static bool on_domain(const QString &host, const std::string &domain)
    {
        QString name = QString::fromStdString(domain);
        if (name.endsWith(QLatin1String(".*"))) {
            const QString registrable = QString::fromStdString(std::string(registrable_domain(host.toStdString())));
            name.chop(1);
            name += registrable.section(QLatin1Char('.'), 1);
        }
        // The dot in front of the name keeps fakenews.de from counting as a subdomain of news.de.
        return host == name || host.endsWith(QLatin1Char('.') + name);
    }

    // The longest listed domain that covers the host decides. For "domain=a.com|~b.a.com" on
    // x.b.a.com, a.com matches with length 5 and includes it, then b.a.com matches with length 7
    // and excludes it. On c.a.com only the first matches, so the rule applies.
    static bool applies_on(const FilterRule &rule, const QString &host)
    {
        int longest = -1;
        // What holds when no listed domain covers the host: a rule without included domains
        // applies everywhere, one with them nowhere else.
        bool included = rule.include_domains.empty();
        for (const auto *list : {&rule.include_domains, &rule.exclude_domains}) {
            for (const std::string &domain : *list) {
                // Excluded domains come second in the loop, so with ">=" an exclusion wins over an
                // inclusion of the same length.
                if (on_domain(host, domain) && int(domain.size()) >= longest) {
                    longest = int(domain.size());
                    included = list == &rule.include_domains;
                }
            }
        }
        return included;
    }

    // A rule that is itself a regular expression is taken as written. Any other pattern is
    // translated character by character, with its anchors turned into the beginning and end of the
    // expression.
    static QRegularExpression expression(const FilterRule &rule)
    {
        if (rule.regex)
            return QRegularExpression(QString::fromStdString(rule.pattern),
                                      rule.match_case ? QRegularExpression::NoPatternOption
                                                      : QRegularExpression::CaseInsensitiveOption);
        // After the scheme and an optional user name, the host anchor lets through nothing or a
        // run of host characters ending in a dot. The pattern therefore starts at a label:
        // "||ads.com" fits cdn.ads.com but not notads.com. Leaving out "/", "?", "#", "@" and ":"
        // keeps the run from passing the end of the host.
        QString text = rule.host_anchor ? QStringLiteral("^[a-z][a-z0-9+.-]*://(?:[^/?#@]*@)?(?:[^/?#@:]*\\.)?")
            : rule.start_anchor        ? QStringLiteral("^")
                                       : QString();
        for (const char c : rule.pattern) {
            if (c == '*')
                text += QStringLiteral(".*");
            else if (c == '^')
                text += QStringLiteral("(?:[^A-Za-z0-9_.%-]|$)");
            else
                text += QRegularExpression::escape(QString(QLatin1Char(c)));
        }
        if (rule.end_anchor)
            text += QLatin1Char('$');
        return QRegularExpression(text, rule.match_case ? QRegularExpression::NoPatternOption
                                                        : QRegularExpression::CaseInsensitiveOption);
    }

    // Cheap conditions come first: type, site and party. Only a rule that passes them has its
    // pattern tried on the address.
    static bool applies(const FilterRule &rule, const QString &url, std::uint32_t type, const QString &page)
    {
        const QString host = host_of(url);
        // A top-level load has no page around it and is judged by its own host. Any other request
        // without a page gets an empty context, which counts as first-party and satisfies no
        // included domain.
        const QString context = page.isEmpty() ? (type == filter_type::document ? host : QString()) : host_of(page);
        const bool third_party = !context.isEmpty()
            && registrable_domain(host.toStdString()) != registrable_domain(context.toStdString());
        if (!(rule.types & type) || !applies_on(rule, context)
            || (rule.party == FilterParty::third_only && !third_party)
            || (rule.party == FilterParty::first_only && third_party))
            return false;
        // The pattern sees the address with its host in the common form, without the fragment, and
        // with an encoded bar turned back into "|", since rules may write the bar plainly.
        QUrl plain(url);
        plain.setHost(host);
        const QString address = QString::fromLatin1(plain.toEncoded(QUrl::RemoveFragment)).replace("%7C", "|");
        return expression(rule).match(address).hasMatch();
    }

    // A copy, so the filter does not depend on the vector it was built from.
    std::vector<FilterRule> rules_;
};

// Lines of any other kind are dropped without a word. A test that needs each line to count has to
// compare the sizes, as rules_decide_as_written does.
std::vector<FilterRule> parse_rules(const QStringList &lines)
{
    std::vector<FilterRule> rules;
    for (const QString &line : lines) {
        ParsedFilterLine parsed = parse_filter_line(line.toStdString());
        if (parsed.kind == ParsedFilterLine::Kind::rule)
            rules.push_back(parsed.rule);
    }
    return rules;
}

// An empty page stands for a request with no page around it, the same convention the reference
// uses.
bool compiled_blocks(const CompiledFilter &filter, const QString &url, std::uint32_t type, const QString &page)
{
    return filter.should_block(make_filter_request(url.toStdString(), type, page.toStdString()));
}

// A name missing from the table gives 0, which shares no bit with any rule's types, so the
// reference would let such a request through whatever the rules say.
std::uint32_t type_named(const QString &name)
{
    static const QMap<QString, std::uint32_t> types = {
        {"script", filter_type::script},       {"image", filter_type::image},
        {"document", filter_type::document},   {"subdocument", filter_type::subdocument},
        {"xmlhttprequest", filter_type::xmlhttprequest}, {"other", filter_type::other},
    };
    return types.value(name);
}

QString list_path(const QTemporaryDir &folder, const char *name)
{
    return QDir(folder.path()).filePath(QLatin1String(name));
}

}  // namespace

// Qt Test runs the private slots in the order they stand, and a slot ending in _data fills the
// table for the one named without that ending.
class FilterListsTest : public QObject
{
    Q_OBJECT

private slots:
    void lines_that_are_not_network_rules_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind");
        // The kinds travel as int because a table column needs a registered type, which a plain
        // enum is not. The test casts the parser's answer in the same way.
        const int nothing = int(ParsedFilterLine::Kind::nothing);
        const int rule = int(ParsedFilterLine::Kind::rule);
        const int skipped = int(ParsedFilterLine::Kind::skipped);
        const int hiding = int(ParsedFilterLine::Kind::hiding);
        const int disabling = int(ParsedFilterLine::Kind::disabling);
        QTest::newRow("comment") << "! Title: EasyList" << nothing;
        QTest::newRow("header") << "[Adblock Plus 2.0]" << nothing;
        QTest::newRow("blank") << "   " << nothing;
        // Hiding rules have a kind of their own, apart from network rules. The exception with #@#
        // and the entity with an excluded subdomain belong to it as well.
        QTest::newRow("element hiding") << "example.com##.ad-banner" << hiding;
        QTest::newRow("generic element hiding") << "##.sponsored" << hiding;
        QTest::newRow("hiding exception") << "example.com#@#.ad" << hiding;
        QTest::newRow("hiding on an entity") << "google.*,~mail.google.*##.ad" << hiding;
        // Whatever needs more than a plain selector is skipped whole: scriptlets, extended and
        // procedural selectors, and filtering of the page's source.
        QTest::newRow("scriptlet") << "example.com##+js(set-constant, x, 1)" << skipped;
        QTest::newRow("extended css") << "example.com#?#div:has(> .ad)" << skipped;
        QTest::newRow("procedural in plain hiding") << "example.com##div:has-text(Sponsored)" << skipped;
        QTest::newRow("xpath") << "example.com##:xpath(//div)" << skipped;
        QTest::newRow("upward") << "example.com##.ad:upward(2)" << skipped;
        QTest::newRow("html filtering") << "example.com##^script:has-text(ad)" << skipped;
        // The style sheet is the selector followed by {display:none!important}. A selector with
        // braces of its own would close that rule and open another, in this row one that hides the
        // whole body.
        QTest::newRow("selector leaving its rule") << "##.ad{} body{display:none" << skipped;
        // A modifier that asks for something other than blocking makes the line skipped. Reading
        // it as a plain block would do more than the list says.
        QTest::newRow("redirect") << "||ads.example^$script,redirect=noop.js" << skipped;
        QTest::newRow("csp") << "||example.com^$csp=script-src 'self'" << skipped;
        // Accepted although it has no pattern at all, because such a rule takes a parameter off
        // and does not block. A bare "*" further down is refused.
        QTest::newRow("removeparam") << "$removeparam=utm_source" << rule;
        // Parameters can be named but not given as a regular expression.
        QTest::newRow("removeparam by regex") << "$removeparam=/^utm_/" << skipped;
        QTest::newRow("regular expression") << "/banner\\d+/" << rule;
        QTest::newRow("regular expression with options") << "/banner\\d+/$script,domain=a.com" << rule;
        // The opening bracket is not closed, so the expression cannot be compiled, and the line is
        // left out instead of failing the list.
        QTest::newRow("broken regular expression") << "/banner(\\d+/" << skipped;
        QTest::newRow("badfilter") << "||ads.example^$script,badfilter" << disabling;
        // Nothing remains once popup is taken away. Beside another type, as in "$popup,script"
        // below, the rest of the line still makes a rule.
        QTest::newRow("popup only") << "||http$popup" << skipped;
        QTest::newRow("unknown option") << "||example.com^$webrtc" << skipped;
        // The option has a meaning only on an exception; the same option on a blocking line, in
        // the next row, is skipped.
        QTest::newRow("generichide exception") << "@@||example.com^$generichide" << rule;
        QTest::newRow("generichide blocking") << "||example.com^$generichide" << skipped;
        QTest::newRow("entity domain") << "/ads/*$domain=google.*" << rule;
        // This would match every request, and the two letters of the next row nearly as many, so
        // neither is taken as a rule.
        QTest::newRow("every request") << "*" << skipped;
        QTest::newRow("too short to mean anything") << "e3" << skipped;
        QTest::newRow("popup among others") << "||ads.example^$popup,script" << rule;
        QTest::newRow("plain piece") << "/banner/ad." << rule;
        QTest::newRow("document") << "||tracker.example^$document" << rule;
    }

    void lines_that_are_not_network_rules()
    {
        QFETCH(QString, line);
        QFETCH(int, kind);
        QCOMPARE(int(parse_filter_line(line.toStdString()).kind), kind);
    }

    // Each row is decided by the compiled filter and by the reference, which
    // must agree with each other and with the row.
    void rules_decide_as_written_data()
    {
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("blocked");
        const QString news = QStringLiteral("https://news.site/");
        // Where the page does not matter to a row, it is this one news page, which makes requests
        // to the other hosts third-party.
        QTest::newRow("host anchor, the host") << QStringList{"||ads.com^"} << "https://ads.com/x.js" << "script" << news << true;
        QTest::newRow("host anchor, a subdomain") << QStringList{"||ads.com^"} << "https://cdn.ads.com/x.js" << "script" << news << true;
        QTest::newRow("host anchor, a look-alike") << QStringList{"||ads.com^"} << "https://notads.com/x.js" << "script" << news << false;
        // After ads.com comes a dot, which is not a separator, so a host that merely begins with
        // the name does not match.
        QTest::newRow("host anchor, longer host") << QStringList{"||ads.com^"} << "https://ads.com.evil.net/" << "script" << news << false;
        // Nothing follows the host here, and the end of the address has to count as a separator.
        QTest::newRow("separator at the end") << QStringList{"||ads.com^"} << "https://ads.com" << "script" << news << true;
        QTest::newRow("separator before the port") << QStringList{"||ads.com^"} << "https://ads.com:8443/a" << "script" << news << true;
        QTest::newRow("separator is not a letter") << QStringList{"/track^"} << "https://a.site/tracker.js" << "script" << news << false;
        QTest::newRow("separator is not a dot") << QStringList{"/track^"} << "https://a.site/track.js" << "script" << news << false;
        QTest::newRow("separator is a slash") << QStringList{"/track^"} << "https://a.site/track/1" << "script" << news << true;
        QTest::newRow("start anchor holds") << QStringList{"|https://ads."} << "https://ads.site/" << "image" << news << true;
        QTest::newRow("start anchor refuses") << QStringList{"|ads."} << "https://ads.site/" << "image" << news << false;
        QTest::newRow("end anchor holds") << QStringList{".gif|"} << "https://a.site/pixel.gif" << "image" << news << true;
        // The query belongs to the address, so ".gif" is no longer at its end.
        QTest::newRow("end anchor refuses") << QStringList{".gif|"} << "https://a.site/pixel.gif?x=1" << "image" << news << false;
        QTest::newRow("wildcards at both ends") << QStringList{"*/banner/*"} << "https://a.site/banner/1.png" << "image" << news << true;
        QTest::newRow("wildcard inside") << QStringList{"/ad*/pixel"} << "https://a.site/adserver/v2/pixel" << "image" << news << true;
        QTest::newRow("case-insensitive") << QStringList{"/Banner/*"} << "https://a.site/BANNER/1" << "image" << news << true;
        QTest::newRow("match-case refuses") << QStringList{"/Banner/*$match-case"} << "https://a.site/banner/1" << "image" << news << false;
        QTest::newRow("match-case holds") << QStringList{"/Banner/*$match-case"} << "https://a.site/Banner/1" << "image" << news << true;
        QTest::newRow("exception wins") << QStringList{"||ads.com^", "@@||ads.com/ok/"} << "https://ads.com/ok/1.js" << "script" << news << false;
        QTest::newRow("exception elsewhere") << QStringList{"||ads.com^", "@@||ads.com/ok/"} << "https://ads.com/no/1.js" << "script" << news << true;
        QTest::newRow("important beats exception") << QStringList{"||ads.com^$important", "@@||ads.com^"} << "https://ads.com/1.js" << "script" << news << true;
        QTest::newRow("third-party on another site") << QStringList{"||cdn.net^$third-party"} << "https://cdn.net/a.js" << "script" << news << true;
        QTest::newRow("third-party on its own site") << QStringList{"||cdn.net^$third-party"} << "https://x.cdn.net/a.js" << "script" << "https://www.cdn.net/" << false;
        // Since co.uk is a public suffix, these are two sites. Comparing just the last two labels
        // would take them for one.
        QTest::newRow("third-party by registrable domain") << QStringList{"||a.co.uk^$third-party"} << "https://a.co.uk/x" << "script" << "https://b.co.uk/" << true;
        QTest::newRow("first-party only") << QStringList{"/stats.js$~third-party"} << "https://news.site/stats.js" << "script" << news << true;
        QTest::newRow("first-party only, third request") << QStringList{"/stats.js$~third-party"} << "https://other.site/stats.js" << "script" << news << false;
        QTest::newRow("domain holds") << QStringList{"/ad.js$domain=a.com|~b.a.com"} << "https://x.net/ad.js" << "script" << "https://c.a.com/" << true;
        QTest::newRow("domain negated") << QStringList{"/ad.js$domain=a.com|~b.a.com"} << "https://x.net/ad.js" << "script" << "https://x.b.a.com/" << false;
        QTest::newRow("domain elsewhere") << QStringList{"/ad.js$domain=a.com|~b.a.com"} << "https://x.net/ad.js" << "script" << "https://z.org/" << false;
        QTest::newRow("type named") << QStringList{"/ad.$script"} << "https://x.net/ad.png" << "image" << news << false;
        QTest::newRow("type negated") << QStringList{"/ad.$~image"} << "https://x.net/ad.png" << "image" << news << false;
        QTest::newRow("type negated, other type") << QStringList{"/ad.$~image"} << "https://x.net/ad.js" << "script" << news << true;
        // A rule without types covers what pages load but not pages themselves; the next row shows
        // that $document has to be written out.
        QTest::newRow("pages only when named") << QStringList{"||tracker.net^"} << "https://tracker.net/" << "document" << "" << false;
        QTest::newRow("page named") << QStringList{"||tracker.net^$document"} << "https://tracker.net/" << "document" << "" << true;
        // The exception does not match the script's address. It matches the page the script is on,
        // and that lets the script through.
        QTest::newRow("page exception") << QStringList{"||ads.com^", "@@||news.site^$document"} << "https://ads.com/a.js" << "script" << news << false;
        QTest::newRow("unicode rule, ascii address") << QStringList{"||bücher.de^"} << "https://xn--bcher-kva.de/x" << "image" << news << true;
        QTest::newRow("ascii rule, unicode address") << QStringList{"||xn--bcher-kva.de^"} << "https://bücher.de/x" << "image" << news << true;
        QTest::newRow("trailing dot on the host") << QStringList{"||ads.com^"} << "https://ads.com./x" << "image" << news << true;
        QTest::newRow("regex holds") << QStringList{"/banner[0-9]+\\.gif/"} << "https://a.site/Banner42.gif" << "image" << news << true;
        QTest::newRow("regex refuses") << QStringList{"/banner[0-9]+\\.gif/"} << "https://a.site/banner.gif" << "image" << news << false;
        // The pattern ends at the last slash, and the options follow it. The escaped slashes
        // inside belong to the expression.
        QTest::newRow("regex anchored") << QStringList{"/^https:\\/\\/[a-z]+\\.site\\/ad\\//$script"} << "https://cdn.site/ad/x.js" << "script" << news << true;
        QTest::newRow("regex with its options") << QStringList{"/^https:\\/\\/[a-z]+\\.site\\/ad\\//$script"} << "https://cdn.site/ad/x.png" << "image" << news << false;
        QTest::newRow("regex match-case") << QStringList{"/Banner\\d/$match-case"} << "https://a.site/banner1" << "image" << news << false;
        // The "$" before the closing slash is the expression's own end mark and does not begin any
        // options.
        QTest::newRow("regex alternation") << QStringList{"/(adserver|tracker)\\.js$/"} << "https://a.site/tracker.js" << "script" << news << true;
        QTest::newRow("regex exception") << QStringList{"||ads.com^", "@@/ads\\.com\\/ok[0-9]/"} << "https://ads.com/ok1" << "image" << news << false;
        QTest::newRow("entity site holds") << QStringList{"/ad.js$domain=news.*"} << "https://x.net/ad.js" << "script" << "https://www.news.co.uk/" << true;
        QTest::newRow("entity site, other suffix") << QStringList{"/ad.js$domain=news.*"} << "https://x.net/ad.js" << "script" << "https://news.de/" << true;
        QTest::newRow("entity site, another name") << QStringList{"/ad.js$domain=news.*"} << "https://x.net/ad.js" << "script" << "https://fakenews.de/" << false;
        // The registrable domain is other.de, so "news.*" is read as news.de here, and
        // news.other.de is not under that.
        QTest::newRow("entity site, name in a subdomain") << QStringList{"/ad.js$domain=news.*"} << "https://x.net/ad.js" << "script" << "https://news.other.de/" << false;
        // With only an excluded domain the rule applies everywhere else; news.fr is the one kind
        // of place where it must not.
        QTest::newRow("entity site excluded") << QStringList{"/ad.js$domain=~news.*"} << "https://x.net/ad.js" << "script" << "https://news.fr/" << false;
        // A bar anchors only as the first or last character of a pattern. These stand inside and
        // are plain text, and the next row expects the encoded form to match just the same.
        QTest::newRow("bar in the address as written") << QStringList{"/addyn|*|adtech;"} << "https://a.site/addyn|3.0|adtech;size=1" << "script" << news << true;
        QTest::newRow("bar in the address encoded") << QStringList{"/addyn|*|adtech;"} << "https://a.site/addyn%7C3.0%7Cadtech;size=1" << "script" << news << true;
    }

    void rules_decide_as_written()
    {
        QFETCH(QStringList, rules);
        QFETCH(QString, url);
        QFETCH(QString, type);
        QFETCH(QString, page);
        QFETCH(bool, blocked);
        const std::vector<FilterRule> parsed = parse_rules(rules);
        // A line the parser refused would leave fewer rules, and a row that expects no block could
        // then pass for the wrong reason.
        QCOMPARE(int(parsed.size()), rules.size());
        // The reference is checked against the row first, so a failure tells whether the row and
        // the reference disagree or the compiled filter stands alone.
        QCOMPARE(ReferenceFilter(parsed).should_block(url, type_named(type), page), blocked);
        QCOMPARE(compiled_blocks(CompiledFilter(parsed), url, type_named(type), page), blocked);
    }

    // A "$badfilter" line turns off the line it repeats, in whatever list it
    // stands and whatever the order of its options, and nothing else.
    void badfilter_turns_off_its_rule_only()
    {
        QTemporaryDir folder;
        const QString first = list_path(folder, "a.txt");
        const QString second = list_path(folder, "b.txt");
        QVERIFY(testsupport::write_file(first, "||ads.com^$script,third-party\n||ads.com^$image\n/^https:\\/\\/x\\.net\\//\n"));
        QVERIFY(testsupport::write_file(second, "||ads.com^$third-party,script,badfilter\n/^https:\\/\\/x\\.net\\//$badfilter\n"));
        const FilterListSet set = load_filter_lists({first, second}, list_path(folder, "cache"));
        // The script rule is off although its options come in the other order. The image rule has
        // the same pattern but other options and stays. The regular expression is turned off by
        // its repeated text.
        QVERIFY(!compiled_blocks(*set.filter, "https://ads.com/a.js", filter_type::script, "https://p.test/"));
        QVERIFY(compiled_blocks(*set.filter, "https://ads.com/a.png", filter_type::image, "https://p.test/"));
        QVERIFY(!compiled_blocks(*set.filter, "https://x.net/a.png", filter_type::image, "https://p.test/"));
    }

    void tracking_parameters_data()
    {
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("named") << QStringList{"$removeparam=utm_source"} << "https://a.com/p?utm_source=x&id=3" << "https://a.com/p?id=3";
        QTest::newRow("the only one") << QStringList{"$removeparam=utm_source"} << "https://a.com/p?utm_source=x" << "https://a.com/p";
        // An empty expectation means that nothing was taken off and without_params gave no result.
        // That differs from the row above, where the last parameter goes and an address without
        // "?" is left.
        QTest::newRow("not there") << QStringList{"$removeparam=utm_source"} << "https://a.com/p?id=3" << "";
        QTest::newRow("only on its site") << QStringList{"||b.com^$removeparam=ref"} << "https://a.com/p?ref=1" << "";
        // The encoded "&" in the value must stay encoded. Decoded, it would split q into two
        // parameters.
        QTest::newRow("on its site") << QStringList{"||b.com^$removeparam=ref"} << "https://b.com/p?ref=1&q=%26" << "https://b.com/p?q=%26";
        // Without a name, the rule takes off each parameter of a matching address; with "~keep",
        // in the next row, each one but that.
        QTest::newRow("every parameter") << QStringList{"||b.com/go?$removeparam"} << "https://b.com/go?a=1&b=2" << "https://b.com/go";
        QTest::newRow("all but one") << QStringList{"||b.com/go?$removeparam=~keep"} << "https://b.com/go?a=1&keep=2" << "https://b.com/go?keep=2";
        // On a.com the exception lifts the rule for this parameter, while b.com in the next row is
        // still cleaned. An exception without a name, in the last row, lifts the removal of
        // utm_source too.
        QTest::newRow("excepted") << QStringList{"$removeparam=utm_source", "@@||a.com^$removeparam=utm_source"} << "https://a.com/p?utm_source=x" << "";
        QTest::newRow("excepted elsewhere") << QStringList{"$removeparam=utm_source", "@@||a.com^$removeparam=utm_source"} << "https://b.com/p?utm_source=x" << "https://b.com/p";
        QTest::newRow("all excepted") << QStringList{"$removeparam=utm_source", "@@||a.com^$removeparam"} << "https://a.com/p?utm_source=x" << "";
    }

    void tracking_parameters()
    {
        QFETCH(QStringList, rules);
        QFETCH(QString, url);
        QFETCH(QString, cleaned);
        const CompiledFilter filter(parse_rules(rules));
        // The address is asked about as a top-level page, hence the empty page argument.
        const auto params = filter.params_to_remove(make_filter_request(url.toStdString(), filter_type::document, ""));
        const auto result = without_params(QUrl(url), params);
        QCOMPARE(result ? result->toString(QUrl::FullyEncoded) : QString(), cleaned);
        // A parameter rule never blocks.
        QVERIFY(!filter.should_block(make_filter_request(url.toStdString(), filter_type::image, "")));
    }

    void list_conditions_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<bool>("holds");
        // Of the four names used in these rows only env_chromium is true. The others are false, so
        // their negations hold.
        QTest::newRow("the other blocker") << "ext_ublock" << false;
        QTest::newRow("not Safari") << "!env_safari" << true;
        QTest::newRow("Chromium") << "env_chromium" << true;
        QTest::newRow("both") << "env_chromium && !ext_ublock" << true;
        QTest::newRow("either") << "ext_ublock || cap_html_filtering" << false;
        QTest::newRow("brackets") << "!(ext_ublock || env_safari)" << true;
    }

    void list_conditions()
    {
        QFETCH(QString, condition);
        QFETCH(bool, holds);
        QCOMPARE(filter_condition_holds(condition.toStdString()), holds);
    }

    // Lines under a condition for other programs are passed over, and the
    // "!#else" part read, also when blocks nest.
    void conditional_blocks_are_read_as_meant()
    {
        QTemporaryDir folder;
        const QString list = list_path(folder, "conditions.txt");
        // The outer condition is false, so one.test is passed over, and two.test with it although
        // the inner condition is true. The first "!#endif" closes the inner block only, so
        // "!#else" belongs to the outer one and three.test is read. The last block stands alone
        // and holds.
        QVERIFY(testsupport::write_file(list, "!#if ext_ublock\n||one.test^\n!#if !env_safari\n||two.test^\n!#endif\n"
                                              "!#else\n||three.test^\n!#endif\n!#if !env_safari\n||four.test^\n!#endif\n"));
        const FilterListSet set = load_filter_lists({list}, list_path(folder, "cache"));
        for (const char *host : {"one.test", "two.test", "three.test", "four.test"}) {
            const bool expected = QByteArray(host) == "three.test" || QByteArray(host) == "four.test";
            QVERIFY2(compiled_blocks(*set.filter, QStringLiteral("https://%1/").arg(host), filter_type::image, "https://p.test/")
                         == expected,
                     host);
        }
    }

    void regex_literal_pieces_data()
    {
        QTest::addColumn<QString>("regex");
        QTest::addColumn<QString>("piece");
        // The piece is text that each match must contain, letter case aside. Of the two candidates
        // here, "banner" and ".gif", the longer one is given.
        QTest::newRow("plain") << "banner[0-9]+\\.gif" << "banner";
        QTest::newRow("escaped") << "^https:\\/\\/ads\\.example\\/" << "https://ads.example/";
        // The "?" makes the letter before it optional, so a match may lack the "s" and it cannot
        // be part of the piece.
        QTest::newRow("optional letter left out") << "tracks?\\.js" << "track";
        QTest::newRow("optional escaped letter left out") << "ad\\.?server\\.js" << "server.js";
        // Either branch may match, so no text is common to all matches. In the next row the
        // alternation is closed off in a group, and what follows the group is still required.
        QTest::newRow("alternation gives none") << "ad|track" << "";
        QTest::newRow("inside a group") << "(ad|track)server" << "server";
        // A counted character is left out along with its count, and the piece starts after it.
        QTest::newRow("counted") << "x{2}yz" << "yz";
        QTest::newRow("lower case") << "AdServer" << "adserver";
    }

    void regex_literal_pieces()
    {
        QFETCH(QString, regex);
        QFETCH(QString, piece);
        QCOMPARE(QString::fromStdString(regex_literal(regex.toStdString())), piece);
    }

    // Random rules from a small vocabulary over random addresses, so that
    // rules often nearly match: the compiled filter must decide exactly as
    // the reference, rule set after rule set.
    void random_rules_decide_as_the_reference()
    {
        // A fixed seed gives the same rules and addresses on each run, so a difference can be
        // reproduced.
        QRandomGenerator random(2026);
        const QStringList words = {"ad", "ads", "track", "px", "b2", "cdn", "img"};
        const QStringList marks = {"/", ".", "-", "_", "?", "=", "^", "*", "%"};
        const QStringList hosts = {"ads.com", "cdn.ads.com", "notads.com", "a.b.co.uk", "b.co.uk", "track.net", "img.track.net"};
        // Three of the fourteen entries are empty, so plain rules come up more often than any
        // single option.
        const QStringList options = {"", "", "", "$third-party", "$~third-party", "$script", "$image,~script",
                                     "$domain=ads.com|~cdn.ads.com", "$domain=co.uk", "$important", "$match-case",
                                     "$document", "$subdocument,xmlhttprequest", "$domain=b.*|~track.*"};
        const QStringList regexes = {"/ads?[0-9]*\\.com\\/(px|img)/", "/\\/b2[-_.]/", "/^https:\\/\\/img\\./",
                                     "/track(px)?$/", "/cdn.*ad/"};
        const QStringList types = {"script", "image", "document", "subdocument", "xmlhttprequest", "other"};
        const auto pick = [&random](const QStringList &list) { return list.at(int(random.bounded(list.size()))); };
        // Joins words, each followed by a mark two times out of three. Without a mark, two words
        // run together, which makes near misses such as "adsb2".
        const auto piece = [&](int parts, const QStringList &vocabulary) {
            QString text;
            for (int i = 0; i < parts; ++i)
                text += pick(vocabulary) + (random.bounded(3) ? pick(marks) : QString());
            return text;
        };
        // Counted over the whole run: 60 rounds of 200 addresses make 12000 decisions. More than
        // 1200 and fewer than 10800 of them must be blocks, so that two filters giving one
        // constant answer could not pass.
        int decided = 0;
        int blocked = 0;
        for (int round = 0; round < 60; ++round) {
            QStringList lines;
            for (int i = 0; i < 25; ++i) {
                const int anchor = int(random.bounded(6));
                // One rule in six is anchored to a host and one in six to the start of the
                // address; the other four float.
                QString line = anchor == 0 ? "||" + pick(hosts) + pick(marks) : anchor == 1 ? "|https://" : QString();
                line += piece(int(random.bounded(1, 4)), words + hosts);
                if (random.bounded(5) == 0)
                    line += '|';
                line.remove(QRegularExpression(QStringLiteral("\\*+$")));
                // Replaces the whole line built so far, its anchors included, but still before
                // "@@" and the options are added.
                if (random.bounded(6) == 0)
                    line = pick(regexes);
                if (random.bounded(4) == 0)
                    line = "@@" + line;
                QString option = pick(options);
                // The reference reads importance on blocking rules only, so an exception carrying
                // it would have no defined meaning to compare.
                if (line.startsWith(QLatin1String("@@")) && option == QLatin1String("$important"))
                    option.clear();
                lines << line + option;
            }
            // Lines the parser refuses, for instance because they are too short, drop out here for
            // both filters alike, so the comparison stays even.
            const std::vector<FilterRule> rules = parse_rules(lines);
            const ReferenceFilter reference(rules);
            const CompiledFilter compiled(rules);
            for (int i = 0; i < 200; ++i) {
                const QString url = "https://" + pick(hosts) + "/" + piece(int(random.bounded(1, 5)), words);
                // One request in four has no page, which brings in the rules for an empty context
                // and for top-level loads.
                const QString page = random.bounded(4) ? "https://" + pick(hosts) + "/" : QString();
                const std::uint32_t type = type_named(pick(types));
                const bool expected = reference.should_block(url, type, page);
                // Prints the address, the type as a number, the page and all the lines of the
                // round, which is enough to repeat the case by hand. QFAIL ends the test at the
                // first difference.
                if (compiled_blocks(compiled, url, type, page) != expected)
                    QFAIL(qPrintable(QStringLiteral("%1 (%2, page %3) under:\n%4").arg(url).arg(type).arg(page, lines.join('\n'))));
                ++decided;
                blocked += expected;
            }
        }
        // The vocabulary is small enough that both answers are common.
        QVERIFY2(blocked > decided / 10 && blocked < decided * 9 / 10, qPrintable(QString::number(blocked)));
    }

    void registrable_domains_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("domain");
        QTest::newRow("plain") << "www.example.com" << "example.com";
        QTest::newRow("two-label suffix") << "a.b.example.co.uk" << "example.co.uk";
        // A host that is nothing but a public suffix has no shorter answer and is given back
        // whole.
        QTest::newRow("suffix itself") << "co.uk" << "co.uk";
        QTest::newRow("under a wildcard") << "a.b.ck" << "a.b.ck";
        QTest::newRow("an exception to the wildcard") << "x.www.ck" << "www.ck";
        // The dots of an IP address separate no labels. Treated as a name, this would come out as
        // 0.1, and unrelated machines would count as one site.
        QTest::newRow("ip address") << "127.0.0.1" << "127.0.0.1";
        QTest::newRow("single label") << "localhost" << "localhost";
    }

    void registrable_domains()
    {
        QFETCH(QString, host);
        QFETCH(QString, domain);
        QCOMPARE(QString::fromStdString(std::string(registrable_domain(host.toStdString()))), domain);
    }

    void dangerous_hosts_match_in_either_form_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("listed");
        QTest::newRow("ascii entry, unicode address") << "xn--bcher-kva.de" << "https://bücher.de/" << true;
        QTest::newRow("ascii entry, ascii address") << "xn--bcher-kva.de" << "https://xn--bcher-kva.de/" << true;
        QTest::newRow("unicode entry, ascii address") << "bücher.de" << "https://xn--bcher-kva.de/" << true;
        QTest::newRow("trailing dot on the address") << "example.com" << "https://example.com./" << true;
        // Addresses are compared in lower case while the entry is taken as it stands, so an entry
        // with capitals finds nothing.
        QTest::newRow("capitals still never match") << "Example.com" << "https://example.com/" << false;
        QTest::newRow("subdomain still not covered") << "example.com" << "https://www.example.com/" << false;
    }

    void dangerous_hosts_match_in_either_form()
    {
        QFETCH(QString, entry);
        QFETCH(QString, url);
        QFETCH(bool, listed);
        QTemporaryDir folder;
        // The manager is given the folder and not the file, so the list needs exactly this name
        // and must be there before the manager is built.
        QVERIFY(testsupport::write_file(list_path(folder, "malicious_domains.txt"), entry.toUtf8() + '\n'));
        const SecurityManager manager(folder.path());
        // The same list is asked through both entry points, one taking text and the other a QUrl,
        // and they must agree.
        QCOMPARE(!manager.is_url_safe(url), listed);
        QCOMPARE(manager.should_block_request(QUrl(url)), listed);
    }

    // Damaged and hostile lists: the good rules around the damage still act,
    // and the list's state says what was left out.
    void bad_lists_keep_their_good_rules()
    {
        QTemporaryDir folder;
        // One MiB of bytes from a fixed seed, so each run reads the same junk. Newlines around it
        // keep the two good rules on lines of their own.
        QByteArray junk(1 << 20, '\0');
        QRandomGenerator random(7);
        for (char &c : junk)
            c = char(random.bounded(256));
        QVERIFY(testsupport::write_file(list_path(folder, "junk.txt"),
                                        "||before-junk.test^\n" + junk + "\n||after-junk.test^\n"));
        // A single line of 50 MiB: far over the limit for a line, yet the file stays under the
        // limit for a whole list. It must be dropped by itself, with the rule after it still read.
        QVERIFY(testsupport::write_file(list_path(folder, "long.txt"),
                                        "||before-long.test^\n" + QByteArray(50 << 20, 'a') + "\n||after-long.test^\n"));
        // The byte C3 opens a two-byte character, but 28 cannot continue one. Just the line that
        // holds it is lost.
        QVERIFY(testsupport::write_file(list_path(folder, "utf8.txt"),
                                        "||before-utf8.test^\n||bad\xC3\x28.test^\n||after-utf8.test^\n"));
        {
            // The braces close the file, and so write out its last bytes, before the lists are
            // loaded.
            QFile huge(list_path(folder, "huge.txt"));
            QVERIFY(huge.open(QIODevice::WriteOnly));
            huge.write("||before-huge.test^\n");
            // Each line is 1024 bytes with its newline, so 200 * 1024 of them make 200 MiB of
            // comments, well past the limit for a list. They are written one at a time to keep
            // them out of memory.
            const QByteArray comments = QByteArray(1023, '!') + '\n';
            for (int i = 0; i < 200 * 1024; ++i)
                huge.write(comments);
            huge.write("||after-huge.test^\n");
        }
        // The statuses are checked by position below, so this order has to match the indices used
        // there.
        QStringList paths;
        for (const char *name : {"junk.txt", "long.txt", "utf8.txt", "huge.txt"})
            paths << list_path(folder, name);
        const FilterListSet set = load_filter_lists(paths, list_path(folder, "cache"));
        const auto blocks = [&set](const char *host) {
            return compiled_blocks(*set.filter, QStringLiteral("https://%1/x.js").arg(QLatin1String(host)),
                                   filter_type::script, QStringLiteral("https://page.test/"));
        };
        for (const char *host : {"before-junk.test", "after-junk.test", "before-long.test", "after-long.test",
                                 "before-utf8.test", "after-utf8.test", "before-huge.test"})
            QVERIFY2(blocks(host), host);
        // Reading stops at the size limit. What came before it is kept, as before-huge.test
        // showed, and the last rule lies beyond it.
        QVERIFY2(!blocks("after-huge.test"), "read past the size limit");
        QCOMPARE(int(set.lists.size()), 4);
        QVERIFY(set.lists[0].problem.contains(QStringLiteral("binary")));
        // The long line counts as one skipped line, however much text it holds.
        QCOMPARE(set.lists[1].skipped, 1);
        QVERIFY(set.lists[1].problem.contains(QStringLiteral("64 KiB")));
        QCOMPARE(set.lists[2].rules, 2);
        QCOMPARE(set.lists[2].skipped, 1);
        QVERIFY(set.lists[3].problem.contains(QStringLiteral("64 MiB")));
        // The view's row has to carry the reason in its last column, not just the status.
        QVERIFY(filter_list_row(set.lists[3]).last().contains(QStringLiteral("64 MiB")));
    }

    void a_missing_list_says_why()
    {
        QTemporaryDir folder;
        const FilterListSet set = load_filter_lists({list_path(folder, "gone.txt")}, list_path(folder, "cache"));
        // A list that cannot be read still has its entry, with the reason in it, instead of
        // vanishing from the result.
        QCOMPARE(int(set.lists.size()), 1);
        QVERIFY(!set.lists[0].problem.isEmpty());
        QVERIFY(filter_list_row(set.lists[0]).last().startsWith(QStringLiteral("cannot be read")));
    }

    // Lists added to the folder, or changed, are read again while the
    // browser runs, and the shared filter follows.
    void the_shared_filter_follows_the_list_folder()
    {
        QVERIFY(QDir().mkpath(filter_lists_folder()));
        SharedFilter &shared = SharedFilter::instance();
        // Until the first build is done there may be no filter, and the lambda below dereferences
        // current() without a check.
        QTRY_VERIFY_WITH_TIMEOUT(shared.current() != nullptr && !shared.is_loading(), 30000);
        const QString path = QDir(filter_lists_folder()).filePath(QStringLiteral("added.txt"));
        const auto added = [&shared, &path]() -> QString {
            for (const FilterListStatus &list : shared.lists()) {
                if (list.path == path)
                    return QStringLiteral("%1 rules").arg(list.rules);
            }
            return QStringLiteral("not read");
        };
        // Asks for the current filter at each call, since one fetched earlier would not show a
        // later change.
        const auto blocks = [&shared](const char *host) {
            return compiled_blocks(*shared.current(), QStringLiteral("https://%1/a.js").arg(QLatin1String(host)),
                                   filter_type::script, QStringLiteral("https://page.test/"));
        };
        // There is no call to reload() here: the new file has to be noticed by itself.
        QVERIFY(testsupport::write_file(path, "||first.test^\n"));
        QTRY_COMPARE_WITH_TIMEOUT(added(), QStringLiteral("1 rules"), 30000);
        QVERIFY(blocks("first.test"));
        // The rule count goes from 1 to 2, so the wait cannot be satisfied by the status of the
        // earlier text. After it, first.test must be gone and not merely joined by the new rules.
        QVERIFY(testsupport::write_file(path, "||second.test^\n||third.test^\n"));
        QTRY_COMPARE_WITH_TIMEOUT(added(), QStringLiteral("2 rules"), 30000);
        QVERIFY(!blocks("first.test"));
        QVERIFY(blocks("third.test"));
    }

    // Other files change beside the lists (the history's, on every visit):
    // they never read the lists again. A list rewritten over and over is
    // read again now and then, not at every write, and ends up in force.
    void the_lists_are_read_again_only_for_their_own_changes()
    {
        QVERIFY(QDir().mkpath(filter_lists_folder()));
        SharedFilter &shared = SharedFilter::instance();
        // The first build has to be over before the spy is set up, or its signal would be counted
        // as a rebuild.
        QTRY_VERIFY_WITH_TIMEOUT(shared.current() != nullptr && !shared.is_loading(), 30000);
        QSignalSpy rebuilt(&shared, &SharedFilter::lists_changed);
        const QString history = QDir(app_data_folder()).filePath(QStringLiteral("browser_history.db-wal"));
        // This file lies in the lists folder itself but is no list, so a change in the folder
        // alone must not be enough to read everything again.
        const QString notes = QDir(filter_lists_folder()).filePath(QStringLiteral("notes.md"));
        for (int i = 0; i < 10; ++i) {
            QVERIFY(testsupport::write_file(history, QByteArray::number(i)));
            QVERIFY(testsupport::write_file(notes, QByteArray::number(i)));
            QTest::qWait(100);
        }
        // Leaves a delayed rebuild a second to show itself before the count is taken.
        QTest::qWait(1000);
        QCOMPARE(rebuilt.size(), 0);

        const QString list = QDir(filter_lists_folder()).filePath(QStringLiteral("churning.txt"));
        // Fifteen writes, 200 ms apart, spread over about three seconds. Each has its own host
        // name, so the filter shows which write it was built from.
        for (int i = 0; i < 15; ++i) {
            QVERIFY(testsupport::write_file(list, "||churn" + QByteArray::number(i) + ".test^\n"));
            QTest::qWait(200);
        }
        const auto blocks = [&shared](const QString &host) {
            return compiled_blocks(*shared.current(), QStringLiteral("https://%1/a.js").arg(host), filter_type::script,
                                   QStringLiteral("https://page.test/"));
        };
        // The last write must end up in force even though writes before it may have been passed
        // over.
        QTRY_VERIFY_WITH_TIMEOUT(blocks("churn14.test"), 30000);
        // No rebuild had been counted before the first of these writes, so the whole count comes
        // from them: two at most for fifteen changes.
        QVERIFY2(rebuilt.size() <= 2, qPrintable(QString::number(rebuilt.size())));
        // Takes the list out of the shared folder, which outlives this test.
        QFile::remove(list);
    }

    void an_abandoned_build_gives_nothing_and_keeps_nothing()
    {
        QTemporaryDir folder;
        const QString list = list_path(folder, "mine.txt");
        const QString cache = list_path(folder, "compiled.cache");
        QVERIFY(testsupport::write_file(list, "||one.test^\n"));
        // Set before the call, so the build finds itself abandoned from the start and no timing is
        // involved.
        const std::atomic_bool abandon{true};
        const FilterListSet set = load_filter_lists({list}, cache, &abandon);
        QVERIFY(set.abandoned);
        // An abandoned set has no filter, so a caller must look at the flag before using it. No
        // cache file may be left either, as a later load could take it for a finished one.
        QVERIFY(!set.filter);
        QVERIFY(!QFileInfo::exists(cache));
    }

    // The cached form decides as the lists do; a changed list or a damaged
    // cache is read from text again.
    void the_cached_form_follows_the_lists()
    {
        QTemporaryDir folder;
        const QString list = list_path(folder, "mine.txt");
        const QString cache = list_path(folder, "compiled.cache");
        // Four lines: a network rule, a generic and a site's hiding rule, and a scriptlet. That
        // makes three rules and one skipped, and the tally has to come back from the cache as
        // well.
        QVERIFY(testsupport::write_file(list, "||one.test^\n##.ad\np.test##.promo\np.test##+js(noop)\n"));
        const FilterListSet first = load_filter_lists({list}, cache);
        QVERIFY(!first.from_cache);
        const FilterListSet again = load_filter_lists({list}, cache);
        QVERIFY(again.from_cache);
        QCOMPARE(again.lists[0].rules, 3);
        QCOMPARE(again.lists[0].skipped, 1);
        QVERIFY(compiled_blocks(*again.filter, "https://one.test/", filter_type::image, "https://p.test/"));
        // The generic part is a flag, with its sheet held once for all sites, while the site's own
        // rules come as a separate sheet. Both must survive the way through the cache.
        const HidingStyle style = again.filter->hiding_style(QUrl("https://p.test/"), "p.test");
        QVERIFY(style.generic);
        QCOMPARE(QString::fromStdString(again.filter->element_hiding().generic_sheet()), ".ad{display:none!important}\n");
        QCOMPARE(QString::fromStdString(style.site_sheet), ".promo{display:none!important}\n");

        // Same path, new text: the cache on disk is now out of date and must not be used, which
        // one.test no longer being blocked confirms.
        QVERIFY(testsupport::write_file(list, "||two.test^\n"));
        const FilterListSet changed = load_filter_lists({list}, cache);
        QVERIFY(!changed.from_cache);
        QVERIFY(!compiled_blocks(*changed.filter, "https://one.test/", filter_type::image, "https://p.test/"));
        QVERIFY(compiled_blocks(*changed.filter, "https://two.test/", filter_type::image, "https://p.test/"));

        QByteArray damaged = testsupport::read_file(cache);
        // Cuts the end off the file, as a write broken off halfway would.
        damaged.chop(7);
        QVERIFY(testsupport::write_file(cache, damaged));
        const FilterListSet recovered = load_filter_lists({list}, cache);
        QVERIFY(!recovered.from_cache);
        QVERIFY(compiled_blocks(*recovered.filter, "https://two.test/", filter_type::image, "https://p.test/"));
    }

    // One letter of a rule changed in the cache, the file otherwise whole:
    // the rule would silently stop blocking if the cache were believed.
    void an_altered_cache_is_not_believed()
    {
        QTemporaryDir folder;
        const QString list = list_path(folder, "mine.txt");
        const QString cache = list_path(folder, "compiled.cache");
        QVERIFY(testsupport::write_file(list, "||tracker-one.test^\n"));
        QVERIFY(!load_filter_lists({list}, cache).from_cache);
        QByteArray altered = testsupport::read_file(cache);
        // The rule's text must be found in the cache as it stands, and the check below keeps a
        // result of -1 from being used as an index.
        const int at = altered.indexOf("tracker-one");
        QVERIFY(at >= 0);
        // The length and layout stay as they were, so only a check of the content can notice the
        // change.
        altered[at] = 'x';
        QVERIFY(testsupport::write_file(cache, altered));

        const FilterListSet read = load_filter_lists({list}, cache);
        QVERIFY(!read.from_cache);
        QVERIFY(compiled_blocks(*read.filter, "https://tracker-one.test/", filter_type::image, "https://p.test/"));
        // The refused cache was replaced during the load before this one, so the next load can use
        // it again.
        QVERIFY(load_filter_lists({list}, cache).from_cache);
    }
};

TARNEL_TEST_MAIN(FilterListsTest)
#include "tst_filter_lists.moc"
