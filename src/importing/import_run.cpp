/*
 * Ties one import job to what the user sees of it. start opens the progress dialog and sets the
 * job going; the job's end calls finish, which closes the dialog, teaches the suggestions on
 * success, emits done and reports the result. The run is a child of the window and the job a child
 * of the run, so closing the window ends both.
 */
#include "importing/import_run.h"

#include "importing/import_summary.h"
#include "importing/importing_log.h"
#include "importing/suggestion_teaching.h"

#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>

ImportRun::ImportRun(ImportJob::Read read, ImportKinds kinds, const QString &history_path, QWidget *window)
    : QObject(window)
    , kinds(kinds)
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
    // The bar reaches its maximum when the history is merged, but the bookmarks are still to be
    // stored. Left to its defaults, the dialog would reset and close at that point.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    connect(progress, &QProgressDialog::canceled, job, &ImportJob::cancel);
    // Signals from the job's thread are delivered on the GUI thread. Until the first one, the
    // range of 0 to 0 shows a busy bar without a percentage.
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
    // Takes effect only back in the event loop, so the job and the outcome referred to below stay
    // alive to the end of this method.
    deleteLater();
    const ImportOutcome &outcome = job->outcome();
    if (outcome.canceled) {
        qCInfo(lcImporting) << "import canceled: nothing was imported";
        emit done();
        return;
    }
    if (!outcome.problem.isEmpty()) {
        emit done();
        tell(QMessageBox::Warning, QStringLiteral("Import failed"), outcome.problem + QStringLiteral("\nNothing was imported."));
        return;
    }
    teach_suggestions(outcome.learned);
    emit done();
    ImportCounts counts{kinds.bookmarks, outcome.bookmarks_found, outcome.bookmarks_added,
                        kinds.history, outcome.history_found, outcome.history_added, outcome.skipped};
    tell(QMessageBox::Information, QStringLiteral("Import finished"), import_summary(counts));
}

// The message comes in a turn of events of its own, after the first
// suggestions are taught.
void ImportRun::tell(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    // Tied to the window and not to this run, which may be deleted by the time the timer fires. If
    // the window goes first, no message is shown.
    QTimer::singleShot(0, window, [icon, title, text, window = window] {
        auto *box = new QMessageBox(icon, title, text, QMessageBox::Ok, window);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Returns at once, unlike exec; the box deletes itself when closed.
        box->open();
    });
}
