#pragma once

#include "protection/filter_lists.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <memory>

class QThread;

// The one compiled filter of the process, shared by every window and
// profile. It is built (or loaded from its cached form) on a worker thread;
// until the first one is ready, requests are judged by the plain block
// lists alone. A change to a list file, or a reload asked for, builds it again
// while the old one goes on answering.
class SharedFilter : public QObject
{
    Q_OBJECT

public:
    // Lives on the GUI thread, from the first call until the application ends.
    static SharedFilter &instance();

    // The filter requests are judged by now; empty until the first build ends.
    std::shared_ptr<const CompiledFilter> current() const { return filter_; }
    const std::vector<FilterListStatus> &lists() const { return lists_; }
    bool is_loading() const { return worker_ != nullptr; }

    // Reads the lists again (cheap when they have not changed).
    void reload();

signals:
    void lists_changed();

private:
    explicit SharedFilter(QObject *parent);
    ~SharedFilter() override;

    void start_build();
    void take(FilterListSet set);
    void watch_lists();

    std::shared_ptr<const CompiledFilter> filter_;
    std::vector<FilterListStatus> lists_;
    QThread *worker_ = nullptr;
    bool again_ = false;
    QFileSystemWatcher watcher_;
    // Editors write a file in several steps; one build after they settle.
    QTimer settle_;
};
