#pragma once

#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

class QWebEngineView;

// Closing a tab or a window asks its pages first, as following a link does:
// a page with text the user typed and did not send may keep its tab open.
// Only a page the user has used can ask (the engine's rule), so pages never
// touched close at once; a page that does not answer within two seconds is
// closed anyway.
class PageLeaving : public QObject
{
    Q_OBJECT

public:
    explicit PageLeaving(QObject *parent);
    ~PageLeaving() override;

    void watch(QWebEngineView *view);
    // True when `views` may close now. Otherwise the used ones are asked,
    // and `close` runs once all of them have agreed, or is dropped when one
    // chose to stay; a close while one of them is being asked is dropped too.
    // An agreement holds for the one close that it lets through.
    bool may_close(const QList<QWebEngineView *> &views, std::function<void()> close);

signals:
    // The page closed itself (window.close()) and has agreed to go.
    void closedByPage(QWebEngineView *view);
    // The page asks the user whether to leave; its tab wants to be seen.
    void asking(QWebEngineView *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Request;

    Request *request_of(const QWebEngineView *view) const;
    void agree(QWebEngineView *view);
    void stay(QWebEngineView *view);
    void finish(Request *request);
    std::unique_ptr<Request> take(Request *request);
    void forget(QWebEngineView *view);

    std::vector<std::unique_ptr<Request>> requests;
    QSet<const QObject *> used;
    QSet<const QWebEngineView *> agreed;
};
