/*
 * Lets a test block on the asynchronous web engine, either by counting recorded loadFinished
 * signals or by spinning a nested event loop until a script's callback delivers. click_element
 * builds on run_javascript: it asks the page for a point, then sends mouse events to the widget
 * that takes the view's input.
 */
#include "support/web_waits.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace testsupport {

LoadWatcher::LoadWatcher(QWebEngineView *view)
    : spy(view, &QWebEngineView::loadFinished)
{
}

bool LoadWatcher::wait_finished(int timeout_ms)
{
    return !spy.isEmpty() || spy.wait(timeout_ms);
}

bool LoadWatcher::wait_ok(int timeout_ms)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // Results are read in order and failed loads passed over, so a failure followed by a success
    // within the time still counts as true.
    for (int seen = 0;; ++seen) {
        while (spy.size() <= seen) {
            if (!spy.wait(int(qMax<qint64>(1, timeout_ms - elapsed.elapsed()))))
                return false;
        }
        if (spy.at(seen).at(0).toBool())
            return true;
    }
}

QVariant run_javascript(QWebEnginePage *page, const QString &script, int timeout_ms)
{
    QVariant result;
    QEventLoop loop;
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        loop.quit();
    });
    loop.exec();
    return result;
}

bool click_element(QWebEngineView *view, const QString &element, Qt::MouseButton button)
{
    // A rectangle is relative to its own frame, so each enclosing frame's position and border are
    // added: 20 in a frame at 100 with a 2 px border gives 122.
    const QVariantList box = run_javascript(view->page(),
        QStringLiteral("(function () { var e = %1; if (!e) return null; var r = e.getBoundingClientRect();"
                       " var x = r.left + r.width / 2, y = r.top + r.height / 2;"
                       " for (var f = e.ownerDocument.defaultView.frameElement; f;"
                       "      f = f.ownerDocument.defaultView.frameElement) {"
                       "   var b = f.getBoundingClientRect(); x += b.left + f.clientLeft; y += b.top + f.clientTop; }"
                       " return [x, y]; })()").arg(element)).toList();
    QWidget *surface = view->focusProxy();
    // A null from the script and a timeout both end as an empty list.
    if (box.size() != 2 || !surface)
        return false;
    const QPoint at(box.at(0).toInt(), box.at(1).toInt());
    QTest::mouseMove(surface, at);
    QTest::mousePress(surface, button, {}, at);
    QTest::mouseRelease(surface, button, {}, at);
    return true;
}

}  // namespace testsupport
