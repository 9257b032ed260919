#pragma once

#include "importing/imported_data.h"
#include "stores/suggestion_index.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThread;

// What an import brought, for the GUI thread to finish and tell.
struct ImportOutcome
{
    bool canceled = false;
    QString problem;  // empty when it worked
    QVariantList bookmark_records;  // still to be added to the store
    int history_found = 0;
    int history_added = 0;
    int skipped = 0;
    std::vector<SuggestionEntry> visits_learned;
};

// Reads a source and merges its history into the history file on a thread
// of its own; the bookmarks come back for the GUI thread's store. Canceled
// before the merge is committed, nothing of the history stays.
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
    const ImportOutcome &outcome() const { return *result; }

signals:
    // How many history addresses are merged so far, of how many.
    void progress(int done, int total);
    void finished();

private:
    void run();

    const Read read;
    const QString history_path;
    std::atomic_bool canceled{false};
    std::shared_ptr<ImportOutcome> result = std::make_shared<ImportOutcome>();
    QThread *thread = nullptr;
};
