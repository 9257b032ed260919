#include "support/web_waits.h"

#include <QEventLoop>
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

}  // namespace testsupport
