#include "browsing/page_leaving.h"

#include "browsing/browser_page.h"

#include <QChildEvent>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>

namespace {

constexpr int answer_time_ms = 2000;

}  // namespace

struct PageLeaving::Request
{
    explicit Request(QObject *owner)
        : timer(new QTimer(owner))
    {
        timer->setSingleShot(true);
    }
    // A request ends inside its timer's own signal when time runs out: the
    // timer goes once that signal is over.
    ~Request()
    {
        timer->stop();
        timer->deleteLater();
    }
    Request(const Request &) = delete;
    Request &operator=(const Request &) = delete;

    QSet<QWebEngineView *> asked;
    QSet<QWebEngineView *> waiting;
    std::function<void()> close;
    QTimer *const timer;
};

PageLeaving::PageLeaving(QObject *parent)
    : QObject(parent)
{
}

PageLeaving::~PageLeaving() = default;

void PageLeaving::watch(QWebEngineView *view)
{
    // The page's keys and clicks go to the widget the engine puts into the
    // view, which it may replace.
    view->installEventFilter(this);
    for (QObject *child : view->children())
        child->installEventFilter(this);
    connect(view->page(), &QWebEnginePage::windowCloseRequested, this, [this, view] {
        if (request_of(view)) {
            agree(view);
        } else {
            agreed.insert(view);
            emit closedByPage(view);
        }
    });
    if (auto *page = qobject_cast<BrowserPage *>(view->page())) {
        connect(page, &BrowserPage::leaveQuestionAsked, this, [this, view] {
            if (Request *request = request_of(view)) {
                request->timer->stop();  // the user takes the time to answer
                emit asking(view);
            }
        });
        connect(page, &BrowserPage::stayChosen, this, [this, view] { stay(view); });
    }
    connect(view, &QObject::destroyed, this, [this, view] { forget(view); });
}

bool PageLeaving::may_close(const QList<QWebEngineView *> &views, std::function<void()> close)
{
    auto request = std::make_unique<Request>(this);
    for (QWebEngineView *view : views) {
        if (request_of(view))
            return false;  // it is being asked already; this close waits for nothing
        if (used.contains(view) && !agreed.contains(view))
            request->waiting.insert(view);
    }
    if (request->waiting.isEmpty()) {
        for (QWebEngineView *view : views)
            agreed.remove(view);
        return true;
    }
    request->asked = request->waiting;
    request->close = std::move(close);
    Request *asked = request.get();
    connect(asked->timer, &QTimer::timeout, this, [this, asked] { finish(asked); });
    requests.push_back(std::move(request));
    for (QWebEngineView *view : asked->waiting)
        view->page()->triggerAction(QWebEnginePage::RequestClose);
    asked->timer->start(answer_time_ms);
    return false;
}

bool PageLeaving::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
        break;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        if (!qobject_cast<QWebEngineView *>(watched))
            used.insert(watched->parent());
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

PageLeaving::Request *PageLeaving::request_of(const QWebEngineView *view) const
{
    const auto found = std::find_if(requests.begin(), requests.end(), [view](const auto &request) {
        return request->waiting.contains(const_cast<QWebEngineView *>(view));
    });
    return found == requests.end() ? nullptr : found->get();
}

void PageLeaving::agree(QWebEngineView *view)
{
    Request *request = request_of(view);
    request->waiting.remove(view);
    agreed.insert(view);
    if (request->waiting.isEmpty())
        finish(request);
    else if (!request->timer->isActive())
        request->timer->start(answer_time_ms);  // after a question, the others get their time again
}

// Staying keeps the tab or window: the other pages' agreements lapse.
void PageLeaving::stay(QWebEngineView *view)
{
    Request *request = request_of(view);
    if (!request)
        return;
    const std::unique_ptr<Request> dropped = take(request);
    for (QWebEngineView *other : std::as_const(dropped->asked))
        agreed.remove(other);
}

// Those that did not answer in time go with the rest.
void PageLeaving::finish(Request *request)
{
    const std::unique_ptr<Request> done = take(request);
    for (QWebEngineView *view : std::as_const(done->waiting))
        agreed.insert(view);
    // The close may ask questions of its own (running downloads) in a nested
    // event loop; it runs from the event loop, not inside the signal of the
    // page or the timer that ended the asking.
    QMetaObject::invokeMethod(this, std::move(done->close), Qt::QueuedConnection);
}

std::unique_ptr<PageLeaving::Request> PageLeaving::take(Request *request)
{
    const auto found = std::find_if(requests.begin(), requests.end(),
                                     [request](const auto &each) { return each.get() == request; });
    std::unique_ptr<Request> taken = std::move(*found);
    requests.erase(found);
    return taken;
}

void PageLeaving::forget(QWebEngineView *view)
{
    used.remove(view);
    agreed.remove(view);
    for (const auto &request : requests)
        request->waiting.remove(view);
}
