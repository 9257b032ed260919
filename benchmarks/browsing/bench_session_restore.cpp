// Restoring a session of 50 and of 100 tabs (the most a start restores)
// against a start with one tab: background tabs wait unloaded until they are
// shown, but each still costs a view and a place in the tab bar. Measured
// from the window's construction until its current page has loaded. Needs a
// display (run it under xvfb-run); it keeps its data in a temporary home.
#include "app/application_identity.h"
#include "app/tarnel_browser.h"
#include "browsing/session_store.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

namespace {

WindowState session_of(int tabs)
{
    WindowState window;
    for (int i = 0; i < tabs; ++i) {
        const QString title = QStringLiteral("Tab %1").arg(i);
        window.tabs.push_back({QUrl(QStringLiteral("data:text/html,<title>%1</title><p>%1</p>").arg(title)), title, {}});
    }
    window.current = 0;
    return window;
}

void restore(benchmark::State &state)
{
    const WindowState session = session_of(int(state.range(0)));
    for (auto _ : state) {
        auto *window = new TarnelBrowser(false, &session);
        QEventLoop loop;
        bool loaded = false;
        QObject::connect(window->current_web_view(), &QWebEngineView::loadFinished, &loop, [&] {
            loaded = true;
            loop.quit();
        });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        window->show();
        loop.exec();
        if (!loaded)
            state.SkipWithError("the current tab did not load");
        state.PauseTiming();
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(restore)->Arg(1)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + "/.cache").toLocal8Bit());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    set_application_identity();
    // The engine starts with the first window; that cost belongs to neither size.
    {
        const WindowState warm = session_of(1);
        TarnelBrowser window(false, &warm);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
