#include "stores/history_writer.h"

#include "stores/enhanced_history_manager.h"
#include "stores/history_texts.h"
#include "stores/stores_log.h"

#include <QScopeGuard>

HistoryWriter::HistoryWriter(QString db_path)
    : db_path(std::move(db_path))
    , retry(this)  // a child, so that it moves to the writer's thread with it
{
    retry.setSingleShot(true);
    retry.setInterval(2000);
    connect(&retry, &QTimer::timeout, this, [this] { write_queued(); });
}

HistoryWriter::~HistoryWriter() = default;

EnhancedHistoryManager &HistoryWriter::manager()
{
    if (!manager_) {
        manager_ = std::make_unique<EnhancedHistoryManager>(db_path);
        manager_->prefer_write_ahead_log();
    }
    return *manager_;
}

void HistoryWriter::add(const QString &url, const QString &title)
{
    queue.push_back({url, title});
    if (!retry.isActive())
        write_queued();
}

bool HistoryWriter::write_queued()
{
    // The file is opened for each batch and let go after it, so nothing of
    // it is held between page loads (a file replaced meanwhile is found anew).
    const auto release = qScopeGuard([this] { manager_.reset(); });
    EnhancedHistoryManager &history = manager();
    while (!queue.empty()) {
        if (history.add_to_history(queue.front().url, queue.front().title)) {
            queue.pop_front();
            continue;
        }
        switch (history.last_problem()) {
        case EnhancedHistoryManager::Problem::busy:
            // Kept, and tried again once the lock may be gone.
            emit problem(history_locked_text(history.last_error()));
            retry.start();
            return false;
        case EnhancedHistoryManager::Problem::read_only:
            emit problem(history_read_only_text());
            break;
        default:
            emit problem(history_unavailable_text(history.last_error()));
        }
        // A file that cannot take this visit will not take it later either.
        queue.pop_front();
    }
    emit saved();
    return true;
}

void HistoryWriter::drain_once()
{
    retry.stop();
    write_queued();
}

void HistoryWriter::close()
{
    drain_once();
    retry.stop();
    if (!queue.empty())
        qCWarning(lcStores) << queue.size() << "visits were not saved: the history file stayed locked";
    queue.clear();
    manager_.reset();
}
