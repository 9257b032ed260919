/*
 * Hands visits to a HistoryWriter living on its own thread. record() queues a visit and returns at
 * once, while flush() blocks until the writer has run drain_once, behind the visits queued before
 * it.
 */
#include "stores/history_recorder.h"

#include "stores/history_writer.h"

#include <QCoreApplication>

HistoryRecorder &HistoryRecorder::instance()
{
    static HistoryRecorder *recorder = new HistoryRecorder(QString(), QCoreApplication::instance());
    return *recorder;
}

HistoryRecorder::HistoryRecorder(const QString &db_path, QObject *parent)
    : QObject(parent)
    , writer(new HistoryWriter(db_path))
{
    writer->moveToThread(&thread);
    connect(writer, &HistoryWriter::problem, this, &HistoryRecorder::problem);
    connect(writer, &HistoryWriter::saved, this, &HistoryRecorder::saved);
    thread.setObjectName(QStringLiteral("history writer"));
    thread.start();
}

HistoryRecorder::~HistoryRecorder()
{
    // Waits for close to run on the writer's thread, after calls queued earlier. The thread must
    // have stopped before the writer is deleted from here.
    QMetaObject::invokeMethod(writer, &HistoryWriter::close, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    delete writer;
}

void HistoryRecorder::record(const QString &url, const QString &title)
{
    QMetaObject::invokeMethod(writer, [writer = writer, url, title] { writer->add(url, title); }, Qt::QueuedConnection);
}

void HistoryRecorder::flush()
{
    QMetaObject::invokeMethod(writer, &HistoryWriter::drain_once, Qt::BlockingQueuedConnection);
}
