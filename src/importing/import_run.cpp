#include "importing/import_run.h"

#include "importing/import_summary.h"
#include "importing/importing_log.h"
#include "importing/suggestion_teaching.h"
#include "stores/enhanced_bookmarks_manager.h"

#include <QMessageBox>
#include <QProgressDialog>

ImportRun::ImportRun(ImportJob::Read read, ImportKinds kinds, EnhancedBookmarksManager &bookmarks,
                     const QString &history_path, QWidget *window)
    : QObject(window)
    , kinds(kinds)
    , bookmarks(bookmarks)
    , window(window)
    , job(new ImportJob(std::move(read), history_path, this))
{
}

void ImportRun::start(const QString &what)
{
    // Not modal: the browser stays in use while a long history comes over.
    progress = new QProgressDialog(what, QStringLiteral("Cancel"), 0, 0, window);
    progress->setWindowTitle(QStringLiteral("Importing"));
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    connect(progress, &QProgressDialog::canceled, job, &ImportJob::cancel);
    connect(job, &ImportJob::progress, progress, [this](int done, int total) {
        progress->setMaximum(total);
        progress->setValue(done);
    });
    connect(job, &ImportJob::finished, this, &ImportRun::finish);
    progress->show();
    job->start();
}

void ImportRun::finish()
{
    delete progress;
    deleteLater();
    const ImportOutcome &outcome = job->outcome();
    if (outcome.canceled) {
        qCInfo(lcImporting) << "import canceled: nothing was imported";
        emit done();
        return;
    }
    if (!outcome.problem.isEmpty()) {
        emit done();
        QMessageBox::warning(window, QStringLiteral("Import failed"),
                             outcome.problem + QStringLiteral("\nNothing was imported."));
        return;
    }
    const int added = bookmarks.add_new_records(outcome.bookmark_records);
    teach_suggestions(outcome.visits_learned, outcome.bookmark_records);
    emit done();
    ImportCounts counts{kinds.bookmarks, int(outcome.bookmark_records.size()), added,
                        kinds.history, outcome.history_found, outcome.history_added, outcome.skipped};
    QMessageBox::information(window, QStringLiteral("Import finished"), import_summary(counts));
}
