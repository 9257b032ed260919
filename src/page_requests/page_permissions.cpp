/*
 * Turns what the engine's pages ask into `Request` entries, each with a callback that carries the
 * answer back, and keeps the undecided ones in `pending` in the order they came. `request` settles
 * what it can at once and queues the rest; `show_next` puts the first entry of the page in view in
 * the bar. The bar's signals name no request, so the answering methods find it again through
 * `shown_request`, which has to pick by the same rule as `show_next`. Entries are taken out of the
 * queue before they are answered.
 */
#include "page_requests/page_permissions.h"

#include "browsing/browser_page.h"
#include "browsing/user_input.h"
#include "page_requests/clipboard_asking.h"
#include "page_requests/permission_bar.h"
#include "page_requests/permission_texts.h"
#include "page_requests/requests_log.h"
#include "page_requests/site_permissions.h"

#include <QWebEngineRegisterProtocolHandlerRequest>

PagePermissions::PagePermissions(SitePermissions &remembered, PermissionBar &bar, QObject *parent)
    : QObject(parent),
      remembered(remembered),
      bar(bar)
{
    connect(&bar, &PermissionBar::answered, this, &PagePermissions::answer_shown);
    connect(&bar, &PermissionBar::dismissed, this, &PagePermissions::dismiss_shown);
}

void PagePermissions::watch(QWebEnginePage *page)
{
    connect(page, &QWebEnginePage::featurePermissionRequested, this,
            [this, page](const QUrl &origin, QWebEnginePage::Feature feature) {
                feature_requested(page, origin, feature);
            });
    // The engine has withdrawn its question. It is matched by the same origin and permission
    // strings that `feature_requested` stored, so both must be built with the same helpers.
    connect(page, &QWebEnginePage::featurePermissionRequestCanceled, this,
            [this, page](const QUrl &origin, QWebEnginePage::Feature feature) {
                const QString site = permission_origin(origin);
                const QString permission = permission_for_feature(feature);
                refuse_where([&](const Request &r) {
                    return r.page == page && r.origin == site && r.permission == permission;
                });
            });
    connect(page, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [this, page](QWebEngineRegisterProtocolHandlerRequest request) { handler_requested(page, request); });
    // Clipboard questions come only from a `BrowserPage`; for other pages the cast gives null and
    // this part is skipped.
    if (auto *browser_page = qobject_cast<BrowserPage *>(page)) {
        install_clipboard_asking(page);
        connect(page, &QWebEnginePage::loadStarted, this, [page] { revoke_clipboard_read(page); });
        connect(browser_page, &BrowserPage::clipboardReadRequested, this, [this, page] {
            // The signal brings no origin, so the page's address at this moment stands for the
            // site.
            request({page, permission_origin(page->url()), clipboard_read_permission(),
                     [page = QPointer<QWebEnginePage>(page)](bool allowed) {
                         if (page)
                             answer_clipboard_read(page, allowed);
                     }});
        });
    }
    // A page that leaves its site takes its questions with it.
    connect(page, &QWebEnginePage::urlChanged, this, [this, page](const QUrl &url) {
        // Compared by origin and not by whole address: moving to another path of the same site
        // keeps its questions waiting.
        const QString site = permission_origin(url);
        refuse_where([&](const Request &r) { return r.page == page && r.origin != site; });
    });
    // `destroyed` is emitted when the QPointers to the page are already null, so its requests are
    // found by their empty pointer.
    connect(page, &QObject::destroyed, this, [this] { refuse_where([](const Request &r) { return !r.page; }); });
}

void PagePermissions::follow(QWebEnginePage *page)
{
    // Questions of the page left behind stay in `pending` and come up again when it is followed
    // once more.
    current = page;
    show_next();
}

void PagePermissions::feature_requested(QWebEnginePage *page, const QUrl &origin, QWebEnginePage::Feature feature)
{
    // The answer may come long after the question, so the callback holds a QPointer and does
    // nothing once the page is gone.
    const auto answer = [page = QPointer(page), origin, feature](bool allowed) {
        if (page)
            page->setFeaturePermission(origin, feature,
                                       allowed ? QWebEnginePage::PermissionGrantedByUser
                                               : QWebEnginePage::PermissionDeniedByUser);
    };
    request({page, permission_origin(origin), permission_for_feature(feature), answer});
}

void PagePermissions::handler_requested(QWebEnginePage *page, QWebEngineRegisterProtocolHandlerRequest handler)
{
    // The lambda is mutable because accepting or rejecting changes the captured copy of the
    // handler request.
    request({page, permission_origin(handler.origin()), protocol_permission(handler.scheme()),
             [handler](bool allowed) mutable {
                 if (allowed)
                     handler.accept();
                 else
                     handler.reject();
             }});
}

namespace {

// A question closed this often without an answer is taken as a no for the
// rest of the run, as the page would otherwise bring it back at once.
constexpr int dismissals_to_quiet = 3;

}  // namespace

// The order of the checks matters: screen sharing has to follow a user action and skips remembered
// decisions, then a remembered decision wins over the count of dismissals, and only what is left
// reaches the bar.
void PagePermissions::request(Request asked)
{
    const bool screen = is_screen_sharing(asked.permission);
    if (screen && !UserInput::instance().just_acted(asked.page)) {
        qCInfo(lcRequests) << "screen sharing refused unasked: the user did not just act on" << asked.origin;
        asked.answer(false);
        return;
    }
    if (const auto decided = screen ? std::nullopt : remembered.decision(asked.origin, asked.permission)) {
        give(asked, *decided);
        return;
    }
    // Looking up a new pair adds it with a count of 0. After the third close the count is 3, so
    // the fourth request is refused here. Allow and Block do not reset the count.
    if (dismissals[{asked.origin, asked.permission}] >= dismissals_to_quiet) {
        qCInfo(lcRequests) << "refused unasked: closed without an answer" << dismissals_to_quiet << "times"
                           << asked.origin << asked.permission;
        asked.answer(false);
        return;
    }
    pending.push_back(std::move(asked));
    show_next();
}

// The page hears its answer before `captureAllowed` goes out, and the signal is left out if the
// page has gone meanwhile.
void PagePermissions::give(const Request &request, bool allowed)
{
    request.answer(allowed);
    if (allowed && request.page && is_capture(request.permission))
        emit captureAllowed(request.page, request.permission);
}

void PagePermissions::answer_shown(bool allowed, bool remember)
{
    const Request *shown = shown_request();
    if (!shown)
        return;
    // Copied because `take_where` moves the shown request out of the queue, after which `shown`
    // points to nothing usable.
    const QString origin = shown->origin;
    const QString permission = shown->permission;
    const QPointer<QWebEnginePage> page = shown->page;
    if (remember && !is_screen_sharing(permission))
        remembered.remember(origin, permission, allowed);
    // The same question asked twice by one page gets one answer.
    const std::deque<Request> answered = take_where([&](const Request &r) {
        return r.page == page && r.origin == origin && r.permission == permission;
    });
    // Walks the local deque, so a request that arrives while answers are given can change
    // `pending` without disturbing this loop.
    for (const Request &request : answered)
        give(request, allowed);
    show_next();
}

// Counts one dismissal per close, even when `answer_shown` then refuses several equal requests
// with it. The count goes first, as `shown` is no longer valid afterwards.
void PagePermissions::dismiss_shown()
{
    if (const Request *shown = shown_request())
        ++dismissals[{shown->origin, shown->permission}];
    answer_shown(false, false);
}

void PagePermissions::refuse_where(const std::function<bool(const Request &)> &leaves)
{
    const std::deque<Request> refused = take_where(leaves);
    for (const Request &request : refused)
        request.answer(false);
    // When nothing was taken the bar is left alone, so a tick the user changed in it is not set
    // back by a new `ask`.
    if (!refused.empty())
        show_next();
}

// Removes the matching requests from `pending` and hands them over unanswered, in their old order;
// the caller must answer each of them.
std::deque<PagePermissions::Request> PagePermissions::take_where(const std::function<bool(const Request &)> &matches)
{
    std::deque<Request> taken;
    for (auto it = pending.begin(); it != pending.end();) {
        if (matches(*it)) {
            taken.push_back(std::move(*it));
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

const PagePermissions::Request *PagePermissions::shown_request() const
{
    // With the bar hidden no question is on screen, so a late answer finds no request and is
    // dropped.
    if (!current || bar.isHidden())
        return nullptr;
    for (const Request &request : pending) {
        if (request.page == current)
            return &request;
    }
    return nullptr;
}

void PagePermissions::show_next()
{
    for (const Request &request : pending) {
        // The null check is needed: with no current page, a request whose page is gone would
        // otherwise compare equal.
        if (request.page && request.page == current) {
            bar.ask(permission_question(request.origin, request.permission), !is_screen_sharing(request.permission));
            return;
        }
    }
    bar.hide();
}
