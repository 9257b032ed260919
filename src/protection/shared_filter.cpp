#include "protection/shared_filter.h"

#include "settings/data_locations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <malloc.h>

namespace {

// Plain lists up to this size together are read at once on the GUI thread.
constexpr qint64 quick_read_limit = 1024 * 1024;
// Lists rewritten again and again are read again no more often than this.
constexpr qint64 least_ms_between_builds = 5000;
// Editors write a file in several steps.
constexpr int settle_ms = 300;

QStringList plain_list_paths()
{
    const QDir plain(QDir(app_data_folder()).filePath(QStringLiteral("security")));
    return {plain.filePath(QStringLiteral("malicious_domains.txt")), plain.filePath(QStringLiteral("adblock_rules.txt"))};
}

// What a build reads, as far as a look at the folders tells.
QStringList lists_on_disk()
{
    QStringList seen;
    for (const QString &path : filter_list_paths() + plain_list_paths()) {
        const QFileInfo file(path);
        if (file.exists())
            seen << path + QLatin1Char(' ') + QString::number(file.size()) + QLatin1Char(' ')
                        + QString::number(file.lastModified().toMSecsSinceEpoch());
    }
    return seen;
}

}  // namespace

SharedFilter &SharedFilter::instance()
{
    // Owned by the application so that it ends, and waits for its worker,
    // while the event loop's objects still exist.
    static SharedFilter *shared = new SharedFilter(QCoreApplication::instance());
    return *shared;
}

SharedFilter::SharedFilter(QObject *parent)
    : QObject(parent)
{
    settle_.setSingleShot(true);
    connect(&settle_, &QTimer::timeout, this, &SharedFilter::list_files_changed);
    const auto settle = [this] { settle_.start(settle_ms); };
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, settle);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, settle);
    const QStringList plain = plain_list_paths();
    const qint64 plain_size = QFileInfo(plain[0]).size() + QFileInfo(plain[1]).size();
    if (plain_size <= quick_read_limit)
        plain_lists_ = std::make_shared<const SecurityManager>();
    start_build(!plain_lists_);
}

QStringList SharedFilter::problems() const
{
    QStringList all = plain_lists_ ? plain_lists_->problems() : QStringList();
    for (const FilterListStatus &list : lists_) {
        if (!list.problem.isEmpty())
            all << QFileInfo(list.path).fileName() + QStringLiteral(": ") + list.problem;
    }
    return all;
}

SharedFilter::~SharedFilter()
{
    if (worker_) {
        abandon_->store(true);
        worker_->wait();
    }
}

void SharedFilter::reload()
{
    if (worker_) {
        again_ = true;
        return;
    }
    start_build(true);
}

void SharedFilter::list_files_changed()
{
    if (lists_on_disk() == built_from_)
        return;
    const qint64 wait = least_ms_between_builds - since_build_.elapsed();
    if (since_build_.isValid() && wait > 0) {
        settle_.start(int(wait));
        return;
    }
    reload();
}

void SharedFilter::start_build(bool read_plain_lists)
{
    const QStringList paths = filter_list_paths();
    const QString cache = filter_cache_path();
    built_from_ = lists_on_disk();
    since_build_.start();
    abandon_ = std::make_shared<std::atomic_bool>(false);
    worker_ = QThread::create([this, paths, cache, read_plain_lists, abandon = abandon_] {
        // Empty when the plain lists were just read and need no second reading.
        auto plain_lists = read_plain_lists ? std::make_shared<const SecurityManager>() : nullptr;
        FilterListSet set = load_filter_lists(paths, cache, abandon.get());
        if (set.abandoned)
            return;
        QMetaObject::invokeMethod(
            this, [this, set, plain_lists] { take(set, plain_lists); }, Qt::QueuedConnection);
    });
    connect(worker_, &QThread::finished, worker_, &QObject::deleteLater);
    worker_->start(QThread::LowPriority);
}

void SharedFilter::take(FilterListSet set, std::shared_ptr<const SecurityManager> plain_lists)
{
    worker_ = nullptr;
    if (plain_lists)
        plain_lists_ = std::move(plain_lists);
    filter_ = std::move(set.filter);
    lists_ = std::move(set.lists);
    // The old filter is gone once no page holds it; its pages, built on the
    // worker's heap, go back to the system instead of waiting for reuse.
    malloc_trim(0);
    watch_lists();
    emit lists_changed();
    if (again_) {
        again_ = false;
        start_build(true);
        return;
    }
    // A list written while this build read it is not watched yet, so it told
    // nothing: it is compared now.
    list_files_changed();
}

void SharedFilter::watch_lists()
{
    const QStringList watched = watcher_.files() + watcher_.directories();
    if (!watched.isEmpty())
        watcher_.removePaths(watched);
    // The lists' folders; while one is missing, the nearest folder above it,
    // so that it is noticed when made. Other files change there too (the
    // history's, on every visit): what a build reads is compared first.
    QStringList paths;
    const QString security = QFileInfo(filter_lists_folder()).absolutePath();
    for (const QString &folder : {filter_lists_folder(), security}) {
        if (QFileInfo(folder).isDir())
            paths << folder;
    }
    if (!QFileInfo(security).isDir() && QFileInfo(app_data_folder()).isDir())
        paths << app_data_folder();
    for (const FilterListStatus &list : lists_)
        paths << list.path;
    for (const QString &plain : plain_list_paths()) {
        if (QFileInfo::exists(plain))
            paths << plain;
    }
    if (!paths.isEmpty())
        watcher_.addPaths(paths);
}
