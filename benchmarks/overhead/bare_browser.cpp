// The reference the browser is measured against: the web engine alone, with
// the browser's engine switches, cache folders and window size, one tab per
// address on the command line, and downloads saved to the download folder.
// Nothing else: no history, filter, monitor, session or status bar.
#include "app/application_identity.h"
#include "app/engine_flags.h"
#include "compat/download_signals.h"
#include "settings/data_locations.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

int main(int argc, char *argv[])
{
    set_application_identity();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    const QString cache_folder = web_cache_folder();
    QDir().mkpath(cache_folder);
    set_engine_flags(cache_folder);
    // On disk, as the browser's own profile is; it outlives the views below.
    QWebEngineProfile disk_profile(QStringLiteral("Tarnel"));
    QWebEngineProfile *profile = &disk_profile;
    profile->setCachePath(cache_folder);
    profile->setPersistentStoragePath(cache_folder);
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, [](DownloadItem *item) {
        QDir().mkpath(download_folder());
        item->setDownloadDirectory(download_folder());
        item->accept();
    });

    QTabWidget tabs;
    tabs.setGeometry(100, 100, 1200, 800);
    for (const QString &address : app.arguments().mid(1)) {
        auto *view = new QWebEngineView(&tabs);
        view->setPage(new QWebEnginePage(profile, view));
        view->load(QUrl(address));
        tabs.addTab(view, address);
    }
    tabs.show();
    return app.exec();
}
