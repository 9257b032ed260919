#pragma once

#include <QObject>
#include <QString>
#include <QThread>

class HistoryWriter;

// Records the windows' visits on a thread of its own, with a connection of
// its own, in the order they come: a page load never waits on the history
// file, however slow or locked it is. Visits that meet a locked file wait in
// the queue and are written once the lock is gone. What is queued when the
// recorder ends (the application quits) is written first.
class HistoryRecorder : public QObject
{
    Q_OBJECT

public:
    // The process's recorder, owned by the application.
    static HistoryRecorder &instance();

    // Without a path: the history file in the app data folder.
    explicit HistoryRecorder(const QString &db_path = QString(), QObject *parent = nullptr);
    ~HistoryRecorder() override;

    void record(const QString &url, const QString &title);
    // Waits until the visits queued so far have been tried.
    void flush();

signals:
    // What the status bar tells the user when visits cannot be saved.
    void problem(const QString &text);
    // Visits are saved again, after a problem or not.
    void saved();

private:
    QThread thread;
    HistoryWriter *const writer;
};
