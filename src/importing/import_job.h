#pragma once

#include "importing/imported_data.h"
#include "stores/suggestion_index.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

class QThread;

// What an import brought, for the GUI thread to tell.
struct ImportOutcome
{
    bool canceled = false;
    QString problem;  // empty when it worked
    int bookmarks_found = 0;
    int bookmarks_added = 0;
    int history_found = 0;
    int history_added = 0;
    int skipped = 0;
    // What the address bar's suggestions are still to learn.
    std::vector<SuggestionEntry> learned;
};

// Reads a source, merges its history into the history file and adds its
// bookmarks to the store, all on a thread of its own: writing a long list
// takes longer than the GUI thread may stand still. The history is merged
// first, in one transaction: canceled before it is committed, nothing comes
// over; after that, the import ends as if Cancel had come too late.
class ImportJob : public QObject
{
    Q_OBJECT

public:
    using Read = std::function<std::optional<ImportedData>(QString *problem)>;

    ImportJob(Read read, QString history_path, QObject *parent = nullptr);
    // Cancels, and waits for the thread to stop.
    ~ImportJob() override;

    void start();
    void cancel();
    // Complete once `finished` has come.
    const ImportOutcome &outcome() const { return result; }

signals:
    // How many history addresses are merged so far, of how many.
    void progress(int done, int total);
    void finished();

private:
    void run();

    const Read read;
    const QString history_path;
    std::atomic_bool canceled{false};
    ImportOutcome result;  // written by the thread alone until it ends
    QThread *thread = nullptr;
};
