#include "app/application_identity.h"
#include "app/tarnel_browser.h"

#include <QApplication>
#include <QPixmap>
#include <QSplashScreen>
#include <QTimer>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    set_application_identity();

    QPixmap splash_image(400, 300);
    splash_image.fill(QColor(0, 150, 255));
    QSplashScreen splash(splash_image, Qt::WindowStaysOnTopHint);
    splash.show();
    splash.showMessage(QStringLiteral("Initializing Tarnel Browser..."),
                       Qt::AlignBottom | Qt::AlignHCenter, Qt::white);
    app.processEvents();

    auto *window = new TarnelBrowser();
    QTimer::singleShot(2000, &splash, &QWidget::close);
    QTimer::singleShot(2000, window, &QWidget::show);

    const int code = app.exec();
    // Windows closed last are still queued for deletion; their pages must go
    // before the engine's default profile does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}
