#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>

#include <deque>
#include <functional>
#include <map>

class PermissionBar;
class QWebEngineRegisterProtocolHandlerRequest;
class SitePermissions;

// Answers what a window's pages ask permission for: location, notifications,
// camera, microphone, screen sharing, pointer lock and protocol handlers. A
// remembered decision answers at once; anything else is asked in the bar,
// one request at a time, while its tab is shown. Every request is answered:
// when the bar is closed, or when its page leaves the site, it is refused.
// Screen sharing is asked every time, and only right after a click or key on
// the page. A question closed unanswered three times for a site is not asked
// again while the browser runs.
class PagePermissions : public QObject
{
    Q_OBJECT

public:
    PagePermissions(SitePermissions &remembered, PermissionBar &bar, QObject *parent = nullptr);

    void watch(QWebEnginePage *page);
    // The bar asks only for the page the user sees.
    void follow(QWebEnginePage *current);

    SitePermissions &decisions() const { return remembered; }

signals:
    // The page may now use the camera, microphone or screen.
    void captureAllowed(QWebEnginePage *page, const QString &permission);

private:
    struct Request
    {
        QPointer<QWebEnginePage> page;
        QString origin;
        QString permission;
        std::function<void(bool)> answer;
    };

    void feature_requested(QWebEnginePage *page, const QUrl &origin, QWebEnginePage::Feature feature);
    void handler_requested(QWebEnginePage *page, QWebEngineRegisterProtocolHandlerRequest request);
    void request(Request asked);
    void give(const Request &request, bool allowed);
    void answer_shown(bool allowed, bool remember);
    void dismiss_shown();
    void refuse_where(const std::function<bool(const Request &)> &leaves);
    std::deque<Request> take_where(const std::function<bool(const Request &)> &matches);
    void show_next();
    // The request the bar asks about, if it is showing one.
    const Request *shown_request() const;

    SitePermissions &remembered;
    PermissionBar &bar;
    QPointer<QWebEnginePage> current;
    std::deque<Request> pending;
    // Questions closed unanswered, by site and permission, for this run.
    std::map<std::pair<QString, QString>, int> dismissals;
};
