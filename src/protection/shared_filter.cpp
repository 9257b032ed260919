#include "protection/shared_filter.h"

#include "settings/data_locations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace {

// Plain lists up to this size together are read at once on the GUI thread.
constexpr qint64 quick_read_limit = 1024 * 1024;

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
    settle_.setInterval(300);
    connect(&settle_, &QTimer::timeout, this, &SharedFilter::reload);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, &settle_, qOverload<>(&QTimer::start));
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_, qOverload<>(&QTimer::start));
    const QDir plain(QDir(app_data_folder()).filePath(QStringLiteral("security")));
    const qint64 plain_size = QFileInfo(plain.filePath(QStringLiteral("malicious_domains.txt"))).size()
        + QFileInfo(plain.filePath(QStringLiteral("adblock_rules.txt"))).size();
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
    if (worker_)
        worker_->wait();
}

void SharedFilter::reload()
{
    if (worker_) {
        again_ = true;
        return;
    }
    start_build(true);
}

void SharedFilter::start_build(bool read_plain_lists)
{
    const QStringList paths = filter_list_paths();
    const QString cache = filter_cache_path();
    worker_ = QThread::create([this, paths, cache, read_plain_lists] {
        // Empty when the plain lists were just read and need no second reading.
        auto plain_lists = read_plain_lists ? std::make_shared<const SecurityManager>() : nullptr;
        FilterListSet set = load_filter_lists(paths, cache);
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
    watch_lists();
    emit lists_changed();
    if (again_) {
        again_ = false;
        start_build(true);
    }
}

void SharedFilter::watch_lists()
{
    const QStringList watched = watcher_.files() + watcher_.directories();
    if (!watched.isEmpty())
        watcher_.removePaths(watched);
    // The folders from the app data folder down, so that a list folder made
    // later is noticed too.
    QStringList paths;
    for (QString folder = filter_lists_folder(); QFileInfo(folder).absoluteFilePath() != QDir::rootPath();
         folder = QFileInfo(folder).absolutePath()) {
        if (QFileInfo(folder).isDir())
            paths << folder;
        if (QDir(folder) == QDir(app_data_folder()))
            break;
    }
    for (const FilterListStatus &list : lists_)
        paths << list.path;
    for (const char *name : {"malicious_domains.txt", "adblock_rules.txt"}) {
        const QString plain = QDir(app_data_folder()).filePath(QStringLiteral("security/") + QLatin1String(name));
        if (QFileInfo::exists(plain))
            paths << plain;
    }
    if (!paths.isEmpty())
        watcher_.addPaths(paths);
}
