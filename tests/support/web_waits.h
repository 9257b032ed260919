#pragma once

#include <QSignalSpy>
#include <QVariant>

class QWebEnginePage;
class QWebEngineView;

namespace testsupport {

// Watches a view from before a load is started until that load has ended,
// so a quick load cannot finish unnoticed.
class LoadWatcher
{
public:
    explicit LoadWatcher(QWebEngineView *view);
    // True once a load has finished successfully within the time.
    bool wait_ok(int timeout_ms = 30000);
    // True once any load has finished within the time, whatever its result.
    bool wait_finished(int timeout_ms = 30000);

private:
    QSignalSpy spy;
};

// Runs JavaScript in the page and waits for its result.
QVariant run_javascript(QWebEnginePage *page, const QString &script, int timeout_ms = 10000);

// Clicks the middle of the element that the JavaScript `element` gives, as
// the mouse would, also inside frames of the same site; false when the page
// has no such element.
bool click_element(QWebEngineView *view, const QString &element, Qt::MouseButton button = Qt::LeftButton);

}  // namespace testsupport
