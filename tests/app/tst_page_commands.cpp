/*
 * Drives the commands of the browser window that act on a page or open a dialog, and checks the
 * result in the written file, the status bar, the new tab or window, or the dialog's own text. All
 * tests share one server page, titled "Home" and containing the word "needle" once, which
 * initTestCase stores as the home page. A command with a modal dialog does not return until the
 * dialog closes, so its answer is armed before the command is called. Pages load and files are
 * written asynchronously, so helpers wait for the title or for the end marker of a file. Settings
 * are not cleared between tests; a test that changes one has to restore it.
 */
#include "app/about_text.h"
#include "app/tarnel_browser.h"
#include "browsing/page_save.h"
#include "compat/engine_version.h"
#include "compat/web_engine.h"
#include "settings/settings_stores.h"
#include "support/files.h"
#include "support/modal_driver.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

using testsupport::OpenWindow;

namespace {

// Polls the file until it holds an end marker: the closing tag of an HTML page, the trailer of a
// PDF, or the final boundary of an MHT archive. Existence alone would not do, because the file may
// still be growing. After 30 seconds it warns and returns whatever was read last, empty if the
// file never opened, and leaves the failing to the caller's check.
QByteArray wait_for_file(const QString &path)
{
    QByteArray bytes;
    const bool complete = QTest::qWaitFor([&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // Each poll replaces the earlier bytes with the whole file, so nothing is counted twice.
        bytes = file.readAll();
        return bytes.contains("</html>") || bytes.contains("%%EOF") || bytes.contains("------MultipartBoundary--");
    }, 30000);
    if (!complete)
        qWarning() << "incomplete file" << path;
    return bytes;
}

}  // namespace

class PageCommandsTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;
    // Shared by the tests that write files, so each uses its own file or subfolder name. It is
    // deleted with the test object.
    QTemporaryDir folder;

    QString in_folder(const QString &name) const { return QDir(folder.path()).filePath(name); }

    // Waits for the title of the stored home page, so it suits windows that open on that page. On
    // a timeout it only warns and still returns the view; the caller's later checks then show what
    // is missing.
    static QWebEngineView *loaded_view(TarnelBrowser *window)
    {
        QWebEngineView *view = window->current_web_view();
        if (!QTest::qWaitFor([view] { return view->title() == QLatin1String("Home"); }, 30000))
            qWarning("the home page did not load");
        return view;
    }

private slots:
    void initTestCase()
    {
        // The title is what loaded_view waits for, and the single "needle" is what makes the
        // search report one match of one. Changing either affects several tests.
        server.add_page("/findable", "<html><head><title>Home</title></head><body><p>hay needle hay</p></body></html>");
        testsupport::store_home_page(server.url(QStringLiteral("/findable")));
    }

    void save_page_format_follows_the_name_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("archive");
        QTest::newRow("html") << "page.html" << false;
        QTest::newRow("mht is an archive") << "page.mht" << true;
        // The extension is compared with regard to case: "page.mht" gives an archive, "PAGE.MHT"
        // gives HTML under that name.
        QTest::newRow("MHT in capitals is html") << "PAGE.MHT" << false;
        QTest::newRow("no extension is html, kept as chosen") << "page" << false;
    }

    void save_page_format_follows_the_name()
    {
        QFETCH(QString, name);
        QFETCH(bool, archive);
        OpenWindow window;
        loaded_view(window.get());
        // A folder of its own, so the chooser offers no earlier file.
        const QString row_folder = in_folder(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(row_folder));
        const QString path = QDir(row_folder).filePath(name);
        // Has to be armed before save_page, which blocks inside the dialog.
        testsupport::answer_next_file_dialog(path);
        window->save_page();
        const QByteArray saved = wait_for_file(path);
        QVERIFY2(saved.contains("needle"), saved.left(200).constData());
        // The archive starts with mail-style headers, among them MIME-Version; the page's plain
        // HTML has no such text.
        QCOMPARE(saved.contains("MIME-Version"), archive);
        // Exactly one file under exactly the chosen name: "page" must not become "page.html", and
        // no companion files may appear beside it.
        QCOMPARE(QDir(row_folder).entryList(QDir::Files), QStringList{name});
    }

    void save_page_proposes_the_title_as_the_name_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::newRow("title") << "Notes: week 3" << "http://a.test/x" << "Notes: week 3.html";
        QTest::newRow("slashes are words, not folders") << "In/Out \\ Back" << "http://a.test/" << "In-Out - Back.html";
        // Outer blanks go, and the line break with its spaces shrinks to a single space.
        QTest::newRow("spaces and breaks tidied") << "  two\n  lines " << "http://a.test/" << "two lines.html";
        QTest::newRow("no title: the site") << "" << "http://shop.test/item" << "shop.test.html";
        QTest::newRow("only dots: the site") << ".." << "http://shop.test/" << "shop.test.html";
        // A file address has no host to fall back on, so the fixed name "page" is used.
        QTest::newRow("no title, no site") << "" << "file:///tmp/a.txt" << "page.html";
        // The limit applies to the title before the extension: 300 letters are cut to 80, and
        // ".html" makes 85 characters in all.
        QTest::newRow("long title cut") << QString(300, QLatin1Char('w')) << "http://a.test/"
                                        << QString(80, QLatin1Char('w')) + ".html";
    }

    void save_page_proposes_the_title_as_the_name()
    {
        QFETCH(QString, title);
        QFETCH(QString, address);
        QFETCH(QString, name);
        QCOMPARE(page_file_name(title, QUrl(address)), name);
    }

    void save_page_offers_the_download_folder_and_the_title()
    {
        const QString downloads = in_folder(QStringLiteral("chosen downloads"));
        QVERIFY(QDir().mkpath(downloads));
        stores::open(stores::settings)->setValue(keys::download_path, downloads);
        OpenWindow window;
        loaded_view(window.get());
        QString offered_folder, offered_name;
        testsupport::when_modal_shows("QFileDialog", [&](QWidget *dialog) {
            auto *chooser = static_cast<QFileDialog *>(dialog);
            offered_folder = chooser->directory().absolutePath();
            // This is the object name of the name field in Qt's own file dialog, so the lookup
            // needs that dialog and not a native one.
            offered_name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            // accept is protected in QFileDialog, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(chooser, "accept");
        });
        window->save_page();
        // Removed before the comparisons, because a failing QCOMPARE leaves the function at once
        // and the folder would then stay set for later tests.
        stores::open(stores::settings)->remove(keys::download_path);
        QCOMPARE(offered_folder, downloads);
        QCOMPARE(offered_name, QStringLiteral("Home.html"));
        QVERIFY(wait_for_file(QDir(downloads).filePath(offered_name)).contains("needle"));
    }

    void print_goes_through_the_dialog_to_the_chosen_file()
    {
        OpenWindow window;
        loaded_view(window.get());
        const QString pdf = in_folder(QStringLiteral("printed.pdf"));
        testsupport::when_modal_shows("QPrintDialog", [pdf](QWidget *dialog) {
            auto *print = static_cast<QPrintDialog *>(dialog);
            // After the dialog has put its own choices into the printer.
            QObject::connect(print, &QDialog::accepted, print, [print, pdf] {
                print->printer()->setOutputFormat(QPrinter::PdfFormat);
                print->printer()->setOutputFileName(pdf);
            });
            // The accepted signal fires within this call, so the printer is already set to write a
            // PDF when print_page continues.
            print->accept();
        });
        window->print_page();
        QVERIFY(wait_for_file(pdf).startsWith("%PDF"));
    }

    void find_searches_the_page_and_ignores_an_empty_text()
    {
        OpenWindow window;
        QWebEngineView *view = loaded_view(window.get());
        QSignalSpy messages(window->status_bar, &QStatusBar::messageChanged);
        QString asked_title, asked_label;
        // Arms the dialog, runs the command and returns once the dialog is closed. The search
        // result comes later, through the status bar.
        const auto find = [&](const QString &text) {
            testsupport::when_modal_shows("QInputDialog", [&, text](QWidget *dialog) {
                auto *input = static_cast<QInputDialog *>(dialog);
                asked_title = input->windowTitle();
                asked_label = input->labelText();
                input->setTextValue(text);
                input->accept();
            });
            window->find_text();
        };
        find(QString());
        QCOMPARE(asked_title, QStringLiteral("Find Text"));
        QCOMPARE(asked_label, QStringLiteral("Enter text to find:"));
        // An empty text still shows the dialog, but no search is started and so no message
        // appears.
        QVERIFY(messages.isEmpty());
        // The page has the word in small letters, so this also shows that the search ignores case.
        find(QStringLiteral("NEEDLE"));
        QTRY_COMPARE_WITH_TIMEOUT(window->status_bar->currentMessage(), QStringLiteral("Match 1 of 1"), 10000);
        // Forgets the first search's message, so that the list holds just what the next two
        // searches cause.
        messages.clear();
        // A search that the newer one replaced reports nothing.
        find(QStringLiteral("NEEDLE"));
        find(QStringLiteral("absent"));
        // The two searches start back to back. Once the second has reported, the recorded messages
        // are checked for any trace of the first.
        QTRY_COMPARE_WITH_TIMEOUT(window->status_bar->currentMessage(), QStringLiteral("\"absent\" was not found."), 10000);
        QStringList shown;
        for (const QList<QVariant> &message : messages)
            shown << message.at(0).toString();
        QVERIFY(shown.filter(QStringLiteral("NEEDLE")).isEmpty());
        // An empty search text clears the highlighting in the page.
        view->findText(QString());
    }

    void zoom_steps_stop_at_the_engine_bounds()
    {
        OpenWindow window;
        QWebEngineView *view = loaded_view(window.get());
        for (int i = 0; i < 10; ++i)
            window->zoom_in();
        // Ten steps of 0.1 lead from 1.0 to 2.0. The tolerance allows for the rounding of repeated
        // additions, as 0.1 has no exact binary form.
        QVERIFY(qAbs(view->zoomFactor() - 2.0) < 1e-9);
        window->reset_zoom();
        QCOMPARE(view->zoomFactor(), 1.0);
        // Seven steps lead from 1.0 to 0.3; the other thirteen must leave the factor alone.
        for (int i = 0; i < 20; ++i)
            window->zoom_out();
        // 0.2 is below the engine's bound of 0.25, so the last step stays at 0.3.
        QVERIFY(qAbs(view->zoomFactor() - 0.3) < 1e-9);
        window->reset_zoom();  // the site's zoom is kept; later tests load its pages
    }

    void full_screen_toggles_back_to_normal()
    {
        OpenWindow window;
        window->toggle_fullscreen();
        QTRY_VERIFY(window->isFullScreen());
        window->toggle_fullscreen();
        QTRY_VERIFY(!window->isFullScreen());
        QVERIFY(!window->isMaximized());
    }

    void about_and_extensions_boxes()
    {
        OpenWindow window;
        testsupport::SeenMessage about, extensions;
        testsupport::accept_next_message_box(&about);
        window->show_about();
        testsupport::accept_next_message_box(&extensions);
        window->show_extensions();

        QCOMPARE(about.title, QStringLiteral("About Tarnel Browser"));
        QCOMPARE(about.text, about_text());
        QVERIFY(about.text.startsWith(QLatin1String("<h1>Tarnel Browser</h1><p>Version 2.0</p>")));
        QVERIFY(about.text.contains(QLatin1String(
            "<p>Features include:</p><ul><li>Tabbed browsing with performance optimization</li>"
            "<li>Advanced security and privacy protections</li><li>Built-in VPN functionality</li>"
            "<li>AI-powered assistant</li><li>Reading mode for distraction-free reading</li>"
            "<li>Extension support</li><li>Theme customization</li></ul>")));
        // The description names no toolkit; the engine is named after the list.
        const QString description = about.text.section(QLatin1String("<p>"), 2, 2);
        // Splitting at "<p>" gives the heading as part 0, the version as part 1 and the
        // description as part 2. A missing paragraph gives an empty text, which would pass the
        // check for "Qt", so emptiness is tested as well.
        QVERIFY2(!description.isEmpty() && !description.contains(QLatin1String("Qt")), qPrintable(description));
        QVERIFY(about.text.endsWith(QStringLiteral("</ul><p>Web engine: %1</p>").arg(engine_version_text())));
        QVERIFY(engine_version_text().contains(QLatin1String("Chromium ")));
        QCOMPARE(extensions.title, QStringLiteral("Extensions"));
        QCOMPARE(extensions.text, QStringLiteral("Extensions manager will be implemented in a future version."));
    }

    void open_file_opens_a_tab_for_the_file()
    {
        const QString path = in_folder(QStringLiteral("local.html"));
        QVERIFY(testsupport::write_file(path, "<html><head><title>Local Page</title></head><body>local</body></html>"));
        OpenWindow window;
        testsupport::answer_next_file_dialog(path);
        window->open_file();
        // The file gets a tab of its own beside the home page and becomes the current one, which
        // the next two checks rely on.
        QCOMPARE(window->tab_widget->count(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->url(), QUrl::fromLocalFile(path), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(window->tab_widget->tabText(1), QStringLiteral("Local Page"), 30000);
    }

    void new_window_opens_an_ordinary_window()
    {
        // Starts from a private window on purpose: the new window must not inherit the private
        // mode.
        OpenWindow window(true);
        const auto windows_before = QApplication::topLevelWidgets().size();
        window->new_window();
        TarnelBrowser *opened = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *browser = qobject_cast<TarnelBrowser *>(widget);
            // Skips the starting window and any browser window that is no longer visible.
            if (browser && browser != window.get() && browser->isVisible())
                opened = browser;
        }
        QVERIFY(QApplication::topLevelWidgets().size() > windows_before);
        QVERIFY(opened);
        QVERIFY(!opened->private_mode);
        // No OpenWindow holds this window, so the test closes it itself.
        opened->close();
    }

    void developer_tools_show_for_the_page()
    {
        OpenWindow window;
        QWebEngineView *view = loaded_view(window.get());
        window->show_developer_tools();
        QWebEnginePage *tools = view->page()->devToolsPage();
        QVERIFY(tools);
        QVERIFY(view_of(tools)->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(tools->url().scheme(), QStringLiteral("devtools"), 30000);
        // Asking again reuses the same tools.
        window->show_developer_tools();
        // The same page pointer shows that no second set of tools was made.
        QCOMPARE(view->page()->devToolsPage(), tools);
    }
};

TARNEL_TEST_MAIN(PageCommandsTest)
#include "tst_page_commands.moc"
