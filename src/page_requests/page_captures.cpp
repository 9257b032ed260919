/*
 * Tracks which pages use the camera, microphone or screen, shows a sign for them and lets the user
 * stop them. allowed() records a permission for a page, marks its document and starts the timer;
 * poll() then asks the page whether the document and its tracks are still there. A capture leaves
 * the map `captures` through ended(), or when its page is destroyed, and the timer stops with the
 * last one. The sign appears on the page's tab and, for the current page, in the address bar, both
 * worded by capture_sign_text().
 */
#include "page_requests/page_captures.h"

#include "app/theme_icon.h"
#include "browsing/capture_watch.h"
#include "browsing/tab_strip.h"
#include "compat/web_engine.h"
#include "page_requests/requests_log.h"

#include <QAction>
#include <QLineEdit>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace {

constexpr int poll_interval_ms = 1000;

QString document_mark()
{
    return QStringLiteral("window.__tarnelCapturingDocument = true");
}

// In a newly loaded document the property is undefined, so the comparison yields a plain false and
// not an undefined value. poll() relies on getting a Bool.
QString document_still_marked()
{
    return QStringLiteral("window.__tarnelCapturingDocument === true");
}

}  // namespace

// Combined permissions count for each of their parts, and duplicates collapse: "camera-microphone"
// together with "camera" gives "Using your camera and microphone: click to stop". Unknown names
// alone give an empty text, which means no sign.
QString capture_sign_text(const QStringList &permissions)
{
    const bool camera = permissions.contains(QLatin1String("camera"))
                        || permissions.contains(QLatin1String("camera-microphone"));
    const bool microphone = permissions.contains(QLatin1String("microphone"))
                            || permissions.contains(QLatin1String("camera-microphone"))
                            || permissions.contains(QLatin1String("screen-audio"));
    const bool screen = permissions.contains(QLatin1String("screen"))
                        || permissions.contains(QLatin1String("screen-audio"));
    QStringList used;
    if (camera)
        used << QObject::tr("camera");
    if (microphone)
        used << QObject::tr("microphone");
    if (screen)
        used << QObject::tr("screen");
    if (used.isEmpty())
        return {};
    // All but the last name are joined with commas, and the last follows "and": three names give
    // "camera, microphone and screen".
    const QString listed = used.size() == 1 ? used.first()
                                            : QObject::tr("%1 and %2").arg(QStringList(used.mid(0, used.size() - 1)).join(QStringLiteral(", ")), used.last());
    return QObject::tr("Using your %1: click to stop").arg(listed);
}

PageCaptures::PageCaptures(QTabWidget *tabs, QObject *parent)
    : QObject(parent),
      tabs(tabs)
{
    poller.setInterval(poll_interval_ms);
    connect(&poller, &QTimer::timeout, this, &PageCaptures::poll);
    connect(tabs, &QTabWidget::currentChanged, this, &PageCaptures::show_current);
    // Tab signs need a TabStrip; with a plain QTabWidget only the address bar shows captures.
    if (auto *strip = qobject_cast<TabStrip *>(tabs)) {
        connect(strip, &TabStrip::captureStopRequested, this, [this](int index) {
            if (auto *view = qobject_cast<QWebEngineView *>(this->tabs->widget(index)))
                stop(view->page());
        });
    }
}

void PageCaptures::watch(QWebEnginePage *page)
{
    watch_captures(page);
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this, page] { ended(page); });
    connect(page, &QObject::destroyed, this, [this, page] {
        // The page is already being destroyed, so its pointer serves only as a key here. ended()
        // would go on to look up the page's view.
        captures.remove(page);
        if (captures.isEmpty())
            poller.stop();
    });
}

void PageCaptures::allowed(QWebEnginePage *page, const QString &permission)
{
    // The subscript creates the entry for a page's first permission; later ones are added to the
    // same list.
    Capture &capture = captures[page];
    if (!capture.what.contains(permission))
        capture.what << permission;
    qCInfo(lcRequests) << "capturing:" << permission << page->url().host();
    // The browser's own world of a document goes with it: its mark tells
    // when the capturing document has been left.
    page->runJavaScript(document_mark(), QWebEngineScript::ApplicationWorld);
    show(page);
    // Starting a running timer restarts its interval, so the next poll comes a full second after
    // the latest permission.
    poller.start();
}

void PageCaptures::show_in(QLineEdit *address_bar)
{
    address_sign = address_bar->addAction(theme_icon(QStringLiteral("media-record")), QLineEdit::TrailingPosition);
    address_sign->setObjectName(QStringLiteral("AddressCaptureSign"));
    connect(address_sign, &QAction::triggered, this, [this] {
        if (QWebEnginePage *page = current_page())
            stop(page);
    });
    // Sets the sign's first state, which is hidden unless the current page is already capturing.
    show_current();
}

// A capture ends with its document, or, once it has been seen in the main
// frame, with its tracks.
void PageCaptures::poll()
{
    for (auto it = captures.cbegin(); it != captures.cend(); ++it) {
        // The answers arrive after the loop, when the page may be gone or its capture ended. The
        // callbacks therefore hold a QPointer and check again before they act.
        const QPointer<QWebEnginePage> page(it.key());
        page->runJavaScript(document_still_marked(), QWebEngineScript::ApplicationWorld, [this, page](const QVariant &same) {
            // Only a definite false ends the capture; an empty answer, as from a page that could
            // not run the script, leaves it for the next poll.
            if (same.userType() == QMetaType::Bool && !same.toBool() && page)
                ended(page);
        });
        page->runJavaScript(live_captures_expression(), QWebEngineScript::MainWorld, [this, page](const QVariant &live) {
            if (!live.isValid() || live.isNull() || !live.canConvert<int>() || !page || !captures.contains(page))
                return;
            // A count of 0 means nothing until a track has been seen, because capturing may not
            // have begun or may be in a frame that is not counted. Counts of 0, 1, 0 end the
            // capture at the third poll.
            Capture &capture = captures[page];
            if (live.toInt() > 0)
                capture.counted = true;
            else if (capture.counted)
                ended(page);
        });
    }
}

// Stops the counted tracks; a page whose capture could not be counted, or
// kept running, is loaded again, which ends every capture it holds.
void PageCaptures::stop(QWebEnginePage *page)
{
    if (!captures.contains(page))
        return;
    const QPointer<QWebEnginePage> stopping(page);
    page->runJavaScript(stop_captures_expression(), QWebEngineScript::MainWorld, [this, stopping](const QVariant &counts) {
        // A page that goes away answers with nothing.
        if (!counts.isValid() || !stopping || !captures.contains(stopping))
            return;
        const QVariantList live = counts.toList();
        // The first number tells whether tracks were seen, the second whether some remain. [2, 0]
        // ends the capture at once, [2, 1] leads to a reload, and so does [0, 0] if no poll has
        // counted a track before.
        const bool seen = captures[stopping].counted || (live.size() == 2 && live[0].toInt() > 0);
        if (seen && live.size() == 2 && live[1].toInt() == 0) {
            ended(stopping);
            return;
        }
        qCInfo(lcRequests) << "capture not stopped by its tracks: the page is loaded again" << stopping->url().host();
        // The entry and its signs go before the reload, so polls during loading no longer concern
        // this page.
        ended(stopping);
        stopping->triggerAction(QWebEnginePage::Reload);
    });
}

void PageCaptures::ended(QWebEnginePage *page)
{
    // Several paths can report the same end, such as both scripts of one poll. Only the first
    // finds an entry; later calls return here.
    if (!captures.remove(page))
        return;
    if (captures.isEmpty())
        poller.stop();
    // With the entry removed, show() gets an empty text and so clears the signs.
    show(page);
}

void PageCaptures::show(QWebEnginePage *page)
{
    // value() returns an empty capture for an unknown page without adding an entry, so looking up
    // a page does not make it count as capturing.
    const QString text = capture_sign_text(captures.value(page).what);
    if (auto *strip = qobject_cast<TabStrip *>(tabs))
        strip->show_capture(tabs->indexOf(view_of(page)), text);
    if (page == current_page())
        show_current();
}

void PageCaptures::show_current()
{
    // show_in() may not have been called yet, and tab changes can arrive before it.
    if (!address_sign)
        return;
    QWebEnginePage *page = current_page();
    const QString text = page ? capture_sign_text(captures.value(page).what) : QString();
    address_sign->setToolTip(text);
    address_sign->setVisible(!text.isEmpty());
}

// Null when there is no tab or the current tab is not a web view; the callers handle both as "no
// capture".
QWebEnginePage *PageCaptures::current_page() const
{
    auto *view = qobject_cast<QWebEngineView *>(tabs->currentWidget());
    return view ? view->page() : nullptr;
}
