#pragma once

#include "protection/filter_lists.h"
#include "protection/security_manager.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>

class QThread;

// The block lists of the process, shared by every window and profile: the
// plain lists (dangerous hosts and rule pieces) and the compiled filter of the
// filter lists. Both are read on a worker thread (the compiled filter loaded
// from its cached form when the lists are unchanged), except that plain lists
// small enough to read in a moment are read at once, so the first page is
// already judged by them. Until the first build ends, requests are judged by
// the plain lists alone. A change to a list file, or a reload asked for, reads
// them again while the old ones go on answering; lists that keep changing are
// read again at most once every few seconds. Quitting abandons a build.
class SharedFilter : public QObject
{
    Q_OBJECT

public:
    // Lives on the GUI thread, from the first call until the application ends.
    static SharedFilter &instance();

    // The filter requests are judged by now; empty until the first build ends.
    std::shared_ptr<const CompiledFilter> current() const { return filter_; }
    // The dangerous hosts and plain rules; empty until first read.
    std::shared_ptr<const SecurityManager> plain_lists() const { return plain_lists_; }
    // What had to be left out of any list, each text naming its file.
    QStringList problems() const;
    const std::vector<FilterListStatus> &lists() const { return lists_; }
    bool is_loading() const { return worker_ != nullptr; }

    // Reads the lists again (cheap when they have not changed).
    void reload();

signals:
    void lists_changed();

private:
    explicit SharedFilter(QObject *parent);
    ~SharedFilter() override;

    void start_build(bool read_plain_lists);
    void take(FilterListSet set, std::shared_ptr<const SecurityManager> plain_lists);
    void watch_lists();
    void list_files_changed();

    std::shared_ptr<const CompiledFilter> filter_;
    std::shared_ptr<const SecurityManager> plain_lists_;
    std::vector<FilterListStatus> lists_;
    QThread *worker_ = nullptr;
    std::shared_ptr<std::atomic_bool> abandon_;  // the running build's
    bool again_ = false;
    QFileSystemWatcher watcher_;
    // Editors write a file in several steps; one build after they settle.
    QTimer settle_;
    // The list files' names, sizes and times when the last build began: a
    // folder also holding other files changes without any list changing.
    QStringList built_from_;
    QElapsedTimer since_build_;
};
