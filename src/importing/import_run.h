#pragma once

#include "importing/import_job.h"
#include "importing/profile_reading.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

class QProgressDialog;
class QWidget;

// One import, from its start to the message that tells how it went: the job
// on its thread behind a progress dialog that can cancel it, then the
// suggestions taught. Ends itself.
class ImportRun : public QObject
{
    Q_OBJECT

public:
    ImportRun(ImportJob::Read read, ImportKinds kinds, const QString &history_path, QWidget *window);

    void start(const QString &what);

signals:
    // The stores hold what came over (or the import failed or was canceled).
    void done();

private:
    void finish();
    void tell(QMessageBox::Icon icon, const QString &title, const QString &text);

    ImportKinds kinds;
    QWidget *const window;
    ImportJob *const job;
    QPointer<QProgressDialog> progress;
};
