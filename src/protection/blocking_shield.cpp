/*
 * Keeps a tool button in step with the current tab, adding blocked requests and hidden elements
 * into one number. Request counts come from BlockCounts, while element counts are asked of each
 * watched page after it loads and are kept here by page. A tab change, a new count or a changed
 * site choice leads to show_state(), which works everything out afresh. The menu is brought up to
 * date just before it opens, and its toggle changes the site's choice and reloads the page.
 */
#include "protection/blocking_shield.h"

#include "app/theme_icon.h"
#include "browsing/browser_page.h"
#include "protection/ad_block_sites.h"
#include "protection/block_counts.h"
#include "protection/page_hiding.h"

#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QWebEngineProfile>
#include <QWebEngineView>

// Only exactly 1 takes the singular, so 0 gives "0 requests". The arguments fill the markers in
// order, which lets a translation move them around.
QString blocked_text(int requests, int elements)
{
    return BlockingShield::tr("%1 %2 and %3 %4 blocked on this page")
        .arg(requests)
        .arg(requests == 1 ? BlockingShield::tr("request") : BlockingShield::tr("requests"))
        .arg(elements)
        .arg(elements == 1 ? BlockingShield::tr("element") : BlockingShield::tr("elements"));
}

BlockingShield::BlockingShield(QTabWidget *tabs, QWidget *parent)
    : QToolButton(parent)
    , tabs(tabs)
    , shield_menu(new QMenu(this))
    , summary(shield_menu->addAction(QString()))
    , toggle(new QAction(tr("Block Ads on This Site"), shield_menu))
{
    setObjectName(QStringLiteral("BlockingShield"));
    setIcon(theme_icon(QStringLiteral("tarnel-shield")));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    shield_menu->setObjectName(QStringLiteral("BlockingShieldMenu"));
    // This entry only shows text and cannot be chosen.
    summary->setEnabled(false);
    shield_menu->addSeparator();
    toggle->setCheckable(true);
    shield_menu->addAction(toggle);
    connect(this, &QToolButton::clicked, this, [this] {
        // The menu is not kept current while closed, so it has to be updated before it pops up.
        update_menu();
        shield_menu->popup(mapToGlobal(rect().bottomLeft()));
    });
    // Only the user's click, not the menu's update, changes the site's choice.
    connect(toggle, &QAction::triggered, this, &BlockingShield::set_blocking);
    connect(tabs, &QTabWidget::currentChanged, this, &BlockingShield::show_state);
    // Counts are announced for addresses without a fragment, so the current address is stripped
    // before comparing: a page at "/a#top" matches a count for "/a". Counts for pages in other
    // tabs are ignored.
    connect(&BlockCounts::instance(), &BlockCounts::counted, this, [this](const QUrl &page) {
        if (QWebEnginePage *current = current_page(); current && current->url().adjusted(QUrl::RemoveFragment) == page)
            show_state();
    });
    connect(&AdBlockSites::instance(), &AdBlockSites::changed, this, &BlockingShield::show_state);
    show_state();
}

// Follows the page that the view has at the time of this call; a page set on the view later would
// need a call of its own.
void BlockingShield::watch(QWebEngineView *view)
{
    QWebEnginePage *page = view->page();
    connect(page, &QWebEnginePage::loadStarted, this, [this, page] {
        // The old count belongs to the content being replaced, so it goes as soon as a load
        // starts.
        hidden.remove(page);
        show_state();
    });
    connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool ok) {
        auto *browser_page = qobject_cast<BrowserPage *>(page);
        if (!ok || !browser_page)
            return;
        // The count may arrive after the shield is gone, so the callback holds a guarded pointer
        // and checks it first.
        browser_page->element_hiding()->count_hidden([shield = QPointer<BlockingShield>(this), page](int count) {
            if (!shield)
                return;
            shield->hidden.insert(page, count);
            shield->show_state();
        });
    });
    // Drops the entry with its page, as a later page could be created at the same address in
    // memory and take over the count.
    connect(page, &QObject::destroyed, this, [this, page] { hidden.remove(page); });
}

// Null when the tab widget is gone, when there is no tab, or when the current tab is not a web
// view. Callers have to check for it.
QWebEnginePage *BlockingShield::current_page() const
{
    auto *view = tabs ? qobject_cast<QWebEngineView *>(tabs->currentWidget()) : nullptr;
    return view ? view->page() : nullptr;
}

void BlockingShield::show_state()
{
    QWebEnginePage *page = current_page();
    // A widget of a tool bar keeps its place; it is only left without a count.
    const bool on_web = page && !page->url().host().isEmpty();
    setEnabled(on_web);
    if (!on_web) {
        setText(QString());
        setToolTip(tr("Nothing is blocked on pages of the browser's own"));
        return;
    }
    // The page's profile decides whether the private choices apply.
    if (!AdBlockSites::instance().blocks_on(page->url().host(), page->profile()->isOffTheRecord())) {
        setText(tr("Off"));
        setToolTip(tr("Ads are not blocked on this site"));
        return;
    }
    const int requests = BlockCounts::instance().blocked_on(page->url());
    // Gives 0 for a page whose elements are not counted yet. With 3 requests and 1 element the
    // button shows 4.
    const int elements = hidden.value(page);
    setText(QString::number(requests + elements));
    setToolTip(blocked_text(requests, elements));
}

void BlockingShield::update_menu()
{
    QWebEnginePage *page = current_page();
    const bool blocking = page && AdBlockSites::instance().blocks_on(page->url().host(), page->profile()->isOffTheRecord());
    // The tooltip already holds the full sentence from the last show_state(), so the menu shows
    // the same counts as the button.
    summary->setText(blocking ? toolTip() : tr("Ads are not blocked on this site"));
    toggle->setEnabled(page != nullptr);
    toggle->setChecked(blocking);
}

// Receives the toggle's new checked state. Storing the choice signals the change, which redraws
// the button before the reload begins.
void BlockingShield::set_blocking(bool block)
{
    QWebEnginePage *page = current_page();
    if (!page)
        return;
    AdBlockSites::instance().set_blocking(page->url().host(), block, page->profile()->isOffTheRecord());
    // What the page already loaded or hid stays until it loads again.
    page->triggerAction(QWebEnginePage::Reload);
}
