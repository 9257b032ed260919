#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <memory>

class EnhancedHistoryManager;

// The recorder's worker, living on its thread: a queue of visits in front of
// a history manager whose connection belongs to that thread.
class HistoryWriter : public QObject
{
    Q_OBJECT

public:
    explicit HistoryWriter(QString db_path);
    ~HistoryWriter() override;

    void add(const QString &url, const QString &title);
    // Tries the queued visits now; a lock still stops them.
    void drain_once();
    // Ends the manager on this thread, where its connection lives.
    void close();

signals:
    void problem(const QString &text);
    // Every queued visit is written: whatever stood in the way is gone.
    void saved();

private:
    struct Visit
    {
        QString url;
        QString title;
    };

    EnhancedHistoryManager &manager();
    // Writes from the front of the queue; false when a lock stopped it.
    bool write_queued();

    const QString db_path;
    std::unique_ptr<EnhancedHistoryManager> manager_;
    std::deque<Visit> queue;
    QTimer retry;
};
