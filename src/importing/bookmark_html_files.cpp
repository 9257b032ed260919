/*
 * Moves bookmarks between the store and an HTML file the user picks. Export runs straight through
 * in one call: it asks for a path, fetches the records, turns them into HTML, writes the file and
 * reports the outcome. Import asks for a path, then hands a reader function to an ImportRun and
 * returns. Cancelling the file dialog ends either one without a message.
 */
#include "importing/bookmark_html_files.h"

#include "importing/bookmark_html.h"
#include "importing/import_run.h"
#include "importing/importing_log.h"
#include "stores/enhanced_bookmarks_manager.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>

namespace {

const QString file_types = QStringLiteral("HTML Files (*.html *.htm);;All Files (*)");

}  // namespace

ImportJob::Read bookmark_file_reader(const QString &path)
{
    // The path is captured by value, because the reader is called after this function has
    // returned.
    return [path](QString *problem) -> std::optional<ImportedData> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *problem = QStringLiteral("%1 could not be read: %2").arg(QDir::toNativeSeparators(path), file.errorString());
            return std::nullopt;
        }
        // A file past the limit is refused by its size, without reading it all.
        return read_bookmark_html(file.read(bookmark_html_max_bytes + 1), problem);
    };
}

void export_bookmark_file(const EnhancedBookmarksManager &bookmarks, QWidget *parent)
{
    const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Export Bookmarks"),
                                                      QStringLiteral("bookmarks.html"), file_types);
    if (path.isEmpty())
        return;
    const QVariantList records = bookmarks.get_bookmarks();
    const QByteArray html = bookmark_html(records);
    QSaveFile file(path);
    // The steps stop at the first failure. QSaveFile writes to a temporary file and replaces the
    // target in commit(), so a failed export leaves an existing file as it was. The size
    // comparison also catches a write that fails or comes up short.
    if (!file.open(QIODevice::WriteOnly) || file.write(html) != html.size() || !file.commit()) {
        qCWarning(lcImporting) << "bookmark export to" << path << "failed:" << file.errorString();
        QMessageBox::warning(parent, QStringLiteral("Export failed"),
                             QStringLiteral("The bookmarks could not be written to %1: %2")
                                 .arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    QMessageBox::information(parent, QStringLiteral("Bookmarks exported"),
                             QStringLiteral("%1 %2 written to %3.")
                                 .arg(records.size())
                                 .arg(QLatin1String(records.size() == 1 ? "bookmark" : "bookmarks"),
                                      QDir::toNativeSeparators(path)));
}

void import_bookmark_file(QWidget *parent, const std::function<void()> &done)
{
    const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Import Bookmarks"), QString(), file_types);
    if (path.isEmpty())
        return;
    auto *run = new ImportRun(bookmark_file_reader(path), ImportKinds{true, false}, QString(), parent);
    // Connected before start(), so a run that finishes early is still noticed. With the parent as
    // context object, `done` is not called once that widget is gone.
    QObject::connect(run, &ImportRun::done, parent, done);
    run->start(QStringLiteral("Importing %1…").arg(QDir::toNativeSeparators(path)));
}
