// A large bookmark store takes seconds to read; the first window and its
// page must not wait for it. Here the store is a pipe that nobody writes to
// until the test ends: a window that read the store itself would never appear.
#include "app/tarnel_browser.h"
#include "settings/settings_stores.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineView>

#include <sys/stat.h>

class BookmarksAtStartTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

private slots:
    void the_first_window_does_not_wait_for_the_bookmarks()
    {
        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
        const QString store = QFileInfo(stores::open(stores::bookmarks)->fileName()).absoluteFilePath();
        QVERIFY(QDir().mkpath(QFileInfo(store).absolutePath()));
        QFile::remove(store);
        QVERIFY(mkfifo(QFile::encodeName(store).constData(), 0600) == 0);

        testsupport::OpenWindow window;
        QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("Home"), 30000);

        // The suggestions' reader, waiting on its own thread, is let go.
        QFile pipe(store);
        QVERIFY(pipe.open(QIODevice::WriteOnly));
        pipe.close();
        QFile::remove(store);
    }
};

TARNEL_TEST_MAIN(BookmarksAtStartTest)
#include "tst_bookmarks_at_start.moc"
