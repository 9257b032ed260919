#pragma once

#include "importing/import_job.h"
#include "importing/profile_reading.h"

#include <QObject>
#include <QPointer>

class EnhancedBookmarksManager;
class QProgressDialog;
class QWidget;

// One import, from its start to the message that tells how it went: the job
// on its thread behind a progress dialog that can cancel it, then the
// bookmarks added to the store and the suggestions taught. Ends itself.
class ImportRun : public QObject
{
    Q_OBJECT

public:
    ImportRun(ImportJob::Read read, ImportKinds kinds, EnhancedBookmarksManager &bookmarks,
              const QString &history_path, QWidget *window);

    void start(const QString &what);

signals:
    // The stores hold what came over (or the import failed or was canceled).
    void done();

private:
    void finish();

    ImportKinds kinds;
    EnhancedBookmarksManager &bookmarks;
    QWidget *const window;
    ImportJob *const job;
    QPointer<QProgressDialog> progress;
};
