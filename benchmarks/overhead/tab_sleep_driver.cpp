// One browser window driven for benchmarks/overhead/tab_sleep.py. It opens
// the addresses on the command line, one tab each, shows the first, and
// tells on stdout how far it is:
//   loaded              every page has loaded
//   idle <asleep>       --idle-seconds later: how many tabs sleep by then
// It then waits on stdin. "wake" shows tabs 1 to 5 in turn, timing each
// until its page has loaded again, then loads the same addresses in new tabs
// for comparison, and answers
//   wake <ms> ...
//   fresh <ms> ...
// End of input, or "quit", closes it. The window is the browser's own; its
// settings (sleep times) come from the home folder the harness prepared.
#include "app/application_identity.h"
#include "app/tarnel_browser.h"
#include "browsing/advanced_web_view.h"
#include "browsing/tab_sleep.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QSet>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

constexpr int woken_tabs = 5;
constexpr int load_timeout_ms = 60000;

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Starts a load with `start`, which gives the view that loads, and gives
// the milliseconds until it has loaded, or -1.
qint64 time_load(const std::function<QWebEngineView *()> &start)
{
    QEventLoop loop;
    bool ok = false;
    QTimer::singleShot(load_timeout_ms, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    // The load runs once the event loop does, so nothing is missed.
    QObject::connect(start(), &QWebEngineView::loadFinished, &loop, [&](bool success) {
        ok = success;
        loop.quit();
    });
    loop.exec();
    return ok ? clock.elapsed() : -1;
}

QString joined(const QList<qint64> &values)
{
    QStringList texts;
    for (const qint64 value : values)
        texts << QString::number(value);
    return texts.join(QLatin1Char(' '));
}

void wake_and_compare(TarnelBrowser &window, const QStringList &addresses)
{
    QList<qint64> woken;
    QList<qint64> fresh;
    const int count = std::min(woken_tabs, int(addresses.size()) - 1);
    for (int index = 1; index <= count; ++index) {
        auto *view = qobject_cast<QWebEngineView *>(window.tab_widget->widget(index));
        woken << (window.tab_sleep->is_asleep(view) ? time_load([&window, view] {
            window.tab_widget->setCurrentWidget(view);
            return view;
        })
                                                    : -1);
    }
    for (int index = 1; index <= count; ++index)
        fresh << time_load([&window, &addresses, index] { return window.add_new_tab(QUrl(addresses[index])); });
    say(QStringLiteral("wake ") + joined(woken));
    say(QStringLiteral("fresh ") + joined(fresh));
}

}  // namespace

int main(int argc, char *argv[])
{
    set_application_identity();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption idle_option(QStringLiteral("idle-seconds"), QStringLiteral("Idle time."),
                                         QStringLiteral("seconds"), QStringLiteral("100"));
    parser.addOption(idle_option);
    parser.addPositionalArgument(QStringLiteral("addresses"), QStringLiteral("One tab each."));
    parser.process(app);
    const QStringList addresses = parser.positionalArguments();
    if (addresses.isEmpty())
        return 2;

    QTimer idle;
    // The harness made the first address the home page, which the window
    // opens by itself.
    auto *window = new TarnelBrowser;
    window->show();
    const int idle_ms = parser.value(idle_option).toInt() * 1000;
    idle.setSingleShot(true);
    QObject::connect(&idle, &QTimer::timeout, &app, [window] {
        int asleep = 0;
        for (QWebEngineView *view : window->tab_views())
            asleep += window->tab_sleep->is_asleep(view) ? 1 : 0;
        say(QStringLiteral("idle %1").arg(asleep));
    });
    QSet<QWebEngineView *> loaded;
    const auto count_loaded = [&loaded, &addresses, &idle, idle_ms, window](QWebEngineView *view) {
        QObject::connect(view, &QWebEngineView::loadFinished, window, [&, idle_ms, window, view] {
            if (loaded.contains(view))
                return;
            loaded.insert(view);
            if (loaded.size() == addresses.size()) {
                window->tab_widget->setCurrentIndex(0);
                say(QStringLiteral("loaded"));
                idle.start(idle_ms);
            }
        });
    };
    count_loaded(window->current_web_view());
    for (const QString &address : addresses.mid(1))
        count_loaded(window->add_new_tab(QUrl(address)));

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string line;
        if (!std::getline(std::cin, line) || line == "quit") {
            input.setEnabled(false);
            window->close();
            app.quit();
        } else if (line == "wake") {
            wake_and_compare(*window, addresses);
        }
    });
    const int code = app.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}
