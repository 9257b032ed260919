/*
 * Carries out one import on a worker thread: read the source, merge the history, then store the
 * bookmarks. The steps share one ImportOutcome, which the thread fills in and others may read
 * after `finished`. The GUI thread reaches into the running work only through the atomic
 * `canceled` flag, and the thread answers with progress signals.
 */
#include "importing/import_job.h"

#include "importing/bookmark_records.h"
#include "importing/browser_time.h"
#include "importing/importing_log.h"
#include "stores/enhanced_bookmarks_manager.h"
#include "stores/enhanced_history_manager.h"

#include <QThread>

ImportJob::ImportJob(Read read, QString history_path, QObject *parent)
    : QObject(parent)
    , read(std::move(read))
    , history_path(std::move(history_path))
{
}

// The thread uses this object's members, so it must have ended before they go. The read function
// is not told of the cancel, so this can wait for a whole read.
ImportJob::~ImportJob()
{
    cancel();
    if (thread)
        thread->wait();
}

// Meant to be called once per job. The thread object belongs to the job, and its end is passed on
// as the job's own `finished`.
void ImportJob::start()
{
    thread = QThread::create([this] { run(); });
    thread->setParent(this);
    connect(thread, &QThread::finished, this, &ImportJob::finished);
    thread->start();
}

void ImportJob::cancel()
{
    canceled = true;
}

void ImportJob::run()
{
    ImportOutcome &outcome = result;
    const auto data = read(&outcome.problem);
    if (!data) {
        qCWarning(lcImporting) << "import failed:" << outcome.problem;
        return;
    }
    if (canceled) {
        outcome.canceled = true;
        return;
    }
    outcome.skipped = data->skipped;
    outcome.history_found = int(data->visits.size());
    if (!data->visits.empty()) {
        std::vector<HistoryVisit> visits;
        visits.reserve(data->visits.size());
        // Keeps the order of data->visits, which the positions returned by the merge rely on. A
        // count of 0 in the source becomes 1.
        for (const ImportedVisit &visit : data->visits)
            visits.push_back({visit.url, visit.title, history_time_text(visit.last_visit), std::max(visit.visits, 1)});
        EnhancedHistoryManager history(history_path);
        const int total = int(visits.size());
        // Called from within the merge: reports how far it is, and returns false after a cancel to
        // ask it to stop.
        const auto added = history.merge_visits(visits, [this, total](int done) {
            emit progress(done, total);
            return !canceled;
        });
        if (canceled) {
            outcome.canceled = true;
            return;
        }
        if (!added) {
            outcome.problem = QStringLiteral("The history could not be written: %1").arg(history.last_error());
            return;
        }
        outcome.history_added = int(added->size());
        // Addresses known already are known to the suggestions too.
        for (std::size_t position : *added) {
            // A position counts in both lists alike: if `added` holds 0 and 2, the first and third
            // visits are taught.
            const ImportedVisit &visit = data->visits[position];
            outcome.learned.push_back({visit.url, visit.title, visits[position].visit_count, visit.last_visit, false});
        }
    }
    outcome.bookmarks_found = int(data->bookmarks.size());
    outcome.bookmarks_added = EnhancedBookmarksManager().add_new_records(bookmark_records(data->bookmarks));
    // Unlike the visits, the bookmarks are all taught, including those the store had already.
    for (const ImportedBookmark &bookmark : data->bookmarks)
        outcome.learned.push_back({bookmark.url, bookmark.title, 0, {}, true});
}
