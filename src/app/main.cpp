/*
 * Runs one browser process from its command line to its exit code. The command line is parsed
 * first, so a start that only prints something ends before an application object exists. The
 * arguments are then offered to a running browser; if none says it opened them, this process takes
 * the profile lock, listens for later starts and builds the session's windows. They are built
 * behind a splash and shown by timers that fire in the event loop, and the profile is closed after
 * that loop has ended.
 */
#include "app/application_identity.h"
#include "app/command_line.h"
#include "app/profile_lock.h"
#include "app/single_instance.h"
#include "app/start_request.h"
#include "app/tarnel_browser.h"
#include "browsing/browser_profile.h"
#include "sync/sync_service.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QSplashScreen>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    set_application_identity();
    // QCoreApplication::arguments() needs an application object, which does not exist yet, so argv
    // is decoded by hand.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine command_line = parse_command_line(arguments, QDir::currentPath());
    if (!command_line.request) {
        std::fputs(command_line.output.toLocal8Bit().constData(), stdout);
        std::fputs(command_line.error.toLocal8Bit().constData(), stderr);
        return command_line.exit_code;
    }

    // Qt reads this attribute while the application object is being built, so it has to be set
    // before that.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("tarnel-browser"));
    QString unreached;
    const SingleInstance::HandOver handed = SingleInstance::hand_over(arguments, QDir::currentPath(), &unreached);
    if (handed == SingleInstance::HandOver::Opened)
        return 0;
    ProfileLock profile;
    QString locked;
    if (!profile.take(&locked)) {
        // After NobodyListens, `unreached` holds just a connection error, so the lock's reason
        // tells the user more.
        const QString why = handed == SingleInstance::HandOver::NoAnswer ? unreached : locked;
        std::fputs(QStringLiteral("tarnel-browser: Tarnel Browser is already running but cannot be reached (%1); "
                                  "nothing was opened.\n").arg(why).toLocal8Bit().constData(), stderr);
        return 1;
    }
    // NoAnswer with the lock now held means the browser that took the request has let go of the
    // profile since, so going on does not put two on it.
    if (handed == SingleInstance::HandOver::NoAnswer)
        std::fputs(QStringLiteral("tarnel-browser: %1; it has ended, so this one opens the addresses.\n")
                       .arg(unreached).toLocal8Bit().constData(), stderr);
    SingleInstance instance;
    instance.listen_for_later_starts();

    QPixmap splash_image(400, 300);
    splash_image.fill(QColor(0, 150, 255));
    QSplashScreen splash(splash_image, Qt::WindowStaysOnTopHint);
    splash.show();
    splash.showMessage(QStringLiteral("Initializing Tarnel Browser..."),
                       Qt::AlignBottom | Qt::AlignHCenter, Qt::white);
    // The event loop is not running yet; without this the splash would stay unpainted while the
    // windows are built.
    app.processEvents();

    const std::vector<TarnelBrowser *> windows = open_start(*command_line.request);
    SyncService::instance().start();
    QTimer::singleShot(command_line.splash_ms, &splash, &QWidget::close);
    // Each window is its timer's context, so one deleted before the delay ends is not called.
    for (TarnelBrowser *window : windows)
        QTimer::singleShot(command_line.splash_ms, window, &QWidget::show);

    const int code = app.exec();
    // Windows closed last are still queued for deletion; their pages must go
    // before the profile does, which then writes its cookies and site storage.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    close_browser_profile();
    return code;
}
