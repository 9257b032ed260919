#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class TabSleep;
class QWebEngineView;

// The machine's memory as /proc/meminfo tells it, in MiB.
struct MemoryFigures
{
    qint64 total_mb = 0;
    qint64 available_mb = 0;
};

// Reads /proc/meminfo's text; none when MemTotal or MemAvailable is missing.
std::optional<MemoryFigures> memory_from_meminfo(const QByteArray &text);

// When the machine runs low on memory (`tab_sleep_below_mb`, by default a
// tenth of it), puts the least recently shown tab of all windows to sleep,
// one every few seconds until there is enough again. Only tabs that may
// sleep go; never the tabs in view.
class MemoryPressure : public QObject
{
    Q_OBJECT

public:
    using Reading = std::function<std::optional<MemoryFigures>()>;

    static MemoryPressure &instance();

    void add(TabSleep *windows_tabs);
    // Tests give readings of their own.
    void set_reading(Reading reading);
    // Looks at the memory, and puts one tab to sleep when it is low.
    void check();

private:
    MemoryPressure();
    // Tries the candidates from `next` on until one goes to sleep.
    void put_oldest_to_sleep(std::vector<QPointer<QWebEngineView>> candidates, std::size_t next);

    Reading reading;
    std::vector<QPointer<TabSleep>> sleepers;
    QTimer timer;
    bool busy = false;  // a page is being asked
    QElapsedTimer asking;
};
