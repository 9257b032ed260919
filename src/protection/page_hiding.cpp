#include "protection/page_hiding.h"

#include "compat/web_engine.h"
#include "protection/ad_block_sites.h"
#include "protection/compiled_filter.h"
#include "protection/protection_switches.h"
#include "protection/shared_filter.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

const QString script_name = QStringLiteral("tarnel-element-hiding");

// The generic sheet is the same for every page: written out once per filter.
const QString &generic_literal(const std::shared_ptr<const CompiledFilter> &filter)
{
    static std::weak_ptr<const CompiledFilter> written_for;
    static QString literal;
    if (written_for.lock() != filter) {
        written_for = filter;
        literal = script_string(filter->element_hiding().generic_sheet());
    }
    return literal;
}

// The sheets are kept on the document's window in this world, where the
// count reads them. Entries are found by the top document's host and the
// frame's own. The script may run again in the same document, with a table
// the browser has since completed: it then puts its earlier sheets away. A
// page that throws out its adopted sheets gets them back as soon as it
// changes its document again, and once it has loaded.
const char *adopt_source = R"((function (generic, sites) {
  const ancestors = location.ancestorOrigins;
  let top = location.hostname;
  if (ancestors && ancestors.length) {
    try { top = new URL(ancestors[ancestors.length - 1]).hostname; } catch (e) { top = ""; }
  }
  const style = sites[top + " " + location.hostname] || sites[top + " "];
  const before = window.tarnelHiding;
  if (before) {
    before.observer.disconnect();
    document.adoptedStyleSheets = document.adoptedStyleSheets.filter((sheet) => !before.sheets.includes(sheet));
  }
  window.tarnelHiding = undefined;
  window.tarnelHidingSheets = [];
  if (!style) return;
  const sheets = [];
  for (const css of [style[0] ? generic : style[2], style[1]]) {
    if (!css) continue;
    const sheet = new CSSStyleSheet();
    sheet.replaceSync(css);
    sheets.push(sheet);
  }
  const adopt = () => {
    if (!window.tarnelHiding || window.tarnelHiding.sheets !== sheets) return;
    const adopted = document.adoptedStyleSheets;
    if (sheets.every((sheet) => adopted.includes(sheet))) return;
    document.adoptedStyleSheets = adopted.filter((sheet) => !sheets.includes(sheet)).concat(sheets);
  };
  const observer = new MutationObserver(adopt);
  window.tarnelHiding = {sheets, observer};
  window.tarnelHidingSheets = sheets;
  adopt();
  observer.observe(document, {childList: true, subtree: true});
  window.addEventListener("load", () => setTimeout(adopt));
}))";

// Sites a page has been on keep their entries, for Back and Forward; past
// this many the table starts again.
constexpr int most_entries = 100;

const char *count_source = R"((function () {
  const hidden = new Set();
  for (const sheet of window.tarnelHidingSheets || []) {
    for (const rule of sheet.cssRules) {
      for (const element of document.querySelectorAll(rule.selectorText)) hidden.add(element);
    }
  }
  return hidden.size;
})())";

}  // namespace

QString script_string(const std::string &text)
{
    const QString plain = QString::fromStdString(text);
    QString literal;
    literal.reserve(plain.size() + 16);
    literal += QLatin1Char('"');
    for (const QChar c : plain) {
        switch (c.unicode()) {
        case '"':
            literal += QLatin1String("\\\"");
            break;
        case '\\':
            literal += QLatin1String("\\\\");
            break;
        case '\n':
            literal += QLatin1String("\\n");
            break;
        case '\r':
            literal += QLatin1String("\\r");
            break;
        case 0x2028:
        case 0x2029:
            literal += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16);
            break;
        default:
            literal += c;
        }
    }
    literal += QLatin1Char('"');
    return literal;
}

QString hiding_entry(bool generic, const std::string &site_sheet, const std::string &generic_sheet)
{
    return QStringLiteral("[%1, %2, %3]")
        .arg(generic ? 1 : 0)
        .arg(script_string(site_sheet), script_string(generic_sheet));
}

PageHiding::PageHiding(QWebEnginePage *page)
    : QObject(page)
    , page(page)
{
    // The first pages after a start may come before the lists are read:
    // their sheets follow as soon as the lists are there.
    connect(&SharedFilter::instance(), &SharedFilter::lists_changed, this, [this] {
        if (filter || top.isEmpty() || !SharedFilter::instance().current())
            return;
        navigating(top, true);
        refresh();
    });
    // A new document can be made by a renderer that had the script before
    // this navigation changed it (the engine hands scripts to a page's new
    // process when it starts): once the document is there, its renderer gets
    // the script as it is now, and the document its sheets. The address
    // changes as a link's document comes; a typed address shows at once, so
    // its document is reached when it has loaded.
    connect(page, &QWebEnginePage::urlChanged, this, &PageHiding::refresh);
    connect(page, &QWebEnginePage::loadFinished, this, &PageHiding::refresh);
}

void PageHiding::navigating(const QUrl &url, bool main_frame)
{
    if (main_frame) {
        top = url;
        const auto current = SharedFilter::instance().current();
        if (current != filter || sites.size() > most_entries)
            sites.clear();
        filter = current;
    }
    const QString top_host = top.host(QUrl::FullyEncoded).toLower();
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    // Frames without a host of their own (inline, blank) are the page's.
    QStringList keys{top_host + QLatin1Char(' ') + host};
    if (main_frame)
        keys << top_host + QLatin1Char(' ');
    const bool hiding = filter && protection_switches().adblock
        && AdBlockSites::instance().blocks_on(top.host(), page->profile()->isOffTheRecord());
    QString entry;
    if (hiding) {
        const HidingStyle style = filter->hiding_style(top, host.toStdString());
        entry = hiding_entry(style.generic, style.site_sheet, style.generic_sheet);
    }
    bool changed = false;
    for (const QString &key : keys) {
        if (entry.isEmpty())
            changed |= sites.remove(key) > 0;
        else if (sites.value(key) != entry) {
            sites.insert(key, entry);
            changed = true;
        }
    }
    if (changed)
        update_script();
}

// Run with no entry for the document, the script takes its sheets away.
void PageHiding::refresh()
{
    update_script();
    page->runJavaScript(script_source(), QWebEngineScript::ApplicationWorld);
}

void PageHiding::update_script()
{
    QWebEngineScriptCollection &scripts = page->scripts();
    for (const QWebEngineScript &old : scripts_named(scripts, script_name))
        scripts.remove(old);
    if (sites.isEmpty())
        return;
    QWebEngineScript script;
    script.setName(script_name);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(script_source());
    scripts.insert(script);
}

QString PageHiding::script_source() const
{
    QString table;
    for (auto site = sites.cbegin(); site != sites.cend(); ++site)
        table += script_string(site.key().toStdString()) + QLatin1Char(':') + site.value() + QLatin1Char(',');
    return QStringLiteral("%1(%2, {%3});")
        .arg(QString::fromUtf8(adopt_source), filter ? generic_literal(filter) : QStringLiteral("\"\""), table);
}

void PageHiding::count_hidden(std::function<void(int)> done) const
{
    page->runJavaScript(QString::fromUtf8(count_source), QWebEngineScript::ApplicationWorld,
                        [done = std::move(done)](const QVariant &count) {
                            // A page that ends first answers with nothing.
                            if (count.isValid())
                                done(count.toInt());
                        });
}
