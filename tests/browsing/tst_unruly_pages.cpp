// Pages that never finish, crash, print or send themselves elsewhere, met
// through the window as a person meets them.
#include "app/tarnel_browser.h"
#include "app/theme_icon.h"
#include "support/modal_driver.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"

#include <QAction>
#include <QDesktopServices>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolBar>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <csignal>

using testsupport::OpenWindow;

namespace {

// In milliseconds, for waits that depend on the web engine. Waits without it use Qt Test's default
// of five seconds.
constexpr int web_timeout = 30000;

// Enters an address with the keyboard alone. The keys go straight to the address bar and are
// inserted at its cursor, so Ctrl+L is relied on to select the old address first; otherwise the
// new text would be mixed into it.
void type_address(TarnelBrowser *window, const QString &text)
{
    testsupport::press(window, Qt::Key_L, Qt::ControlModifier);
    QTest::keyClicks(window->url_bar, text);
    QTest::keyClick(window->url_bar, Qt::Key_Return);
}

// Returned as an image because QImage compares by pixels, while QPixmap has no equality operator.
QImage indicator_image(TarnelBrowser *window)
{
    return window->security_indicator->pixmap(Qt::ReturnByValue).toImage();
}

// The size has to match the 16 by 16 pixmap shown in the indicator, since images of different
// sizes are never equal.
QImage icon_image(const char *name)
{
    return theme_icon(QLatin1String(name)).pixmap(16, 16).toImage();
}

// The toolbar button of `label` (Reload or Stop) as the user sees it: shown or not.
QWidget *toolbar_button(TarnelBrowser *window, const QString &label)
{
    // The toolbar is found by its object name and the button by its exact action text, so renaming
    // either one in the browser breaks this lookup.
    auto *toolbar = window->findChild<QToolBar *>(QStringLiteral("NavigationToolbar"));
    for (QAction *action : toolbar->actions()) {
        if (action->text() == label)
            return toolbar->widgetForAction(action);
    }
    // Null means that no action carries the label. The first test checks for this before it uses
    // the buttons.
    return nullptr;
}

// Reads the text as rendered, without markup. Tags such as <title> therefore turn up in the result
// only when the page displays its source.
QString page_text(QWebEngineView *view)
{
    return testsupport::run_javascript(view->page(), QStringLiteral("document.body.innerText")).toString();
}

// Takes the links the browser gives to other programs.
class LinkCatcher : public QObject
{
    Q_OBJECT

public:
    // Kept in order of arrival, repeats included.
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by the name given to setUrlHandler, so it must remain a slot
    // called "open" that takes one QUrl.
    void open(const QUrl &address) { opened << address; }
};

}  // namespace

// Each test opens its own window on the home page, sends it to a misbehaving page on the shared
// server, and then checks what the user would see: title, address, buttons and dialogs. Handlers
// for dialogs are set up before the page that raises them is opened.
class UnrulyPagesTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

    // The current view once its home page has loaded: its title is there
    // and Reload is back in place of Stop.
    QWebEngineView *home_view(TarnelBrowser *window)
    {
        QWebEngineView *view = window->current_web_view();
        QWidget *reload = toolbar_button(window, QStringLiteral("Reload"));
        // The Qt Test macros leave a function with a plain return, which does not fit one that
        // returns a view. A timeout here gives only a warning, and the test goes on to its own
        // checks.
        if (!QTest::qWaitFor([view, reload] { return view->title() == QLatin1String("Home") && reload->isVisible(); },
                             web_timeout))
            qWarning("the home page did not load");
        return view;
    }

private slots:
    void initTestCase()
    {
        // The request to print comes from a timer, so no click by the user stands behind it.
        server.add_page("/print", "<html><head><title>Ticket</title></head><body>"
                                  "<script>setTimeout(() => window.print(), 100)</script></body></html>");
        server.add_page("/meeting", "<html><head><title>Meeting</title></head><body>"
                                    "<a href=\"/title/Joined\">join in the browser</a>"
                                    "<script>setTimeout(() => { location = 'zoommtg://zoom.us/join?confno=1' }, 100)"
                                    "</script></body></html>");
        // Asks every 100 ms, so a test that waits 2000 ms gives it about twenty more chances to
        // raise a dialog.
        server.add_page("/print-loop", "<html><head><title>Printing</title></head><body style=\"height: 400px\">"
                                       "<script>setInterval(() => window.print(), 100)</script></body></html>");
        // The script and the link name different recipients, so a caught address tells whether the
        // page or the user's click sent it.
        server.add_page("/mail-loop", "<html><head><title>Mailing</title></head><body style=\"height: 400px\">"
                                      "<a id=\"mail\" href=\"mailto:clicked@example.com\">write</a><script>"
                                      "setInterval(() => { location = 'mailto:someone@example.com' }, 250)"
                                      "</script></body></html>");
        server.add_page("/mail", "<html><head><title>Contact</title></head><body>"
                                 "<script>setTimeout(() => { location = 'mailto:someone@example.com' }, 100)"
                                 "</script></body></html>");
        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
    }

    void stop_ends_a_load_that_would_not_end_and_reload_comes_back()
    {
        OpenWindow window;
        QWebEngineView *view = home_view(window.get());
        QWidget *reload = toolbar_button(window.get(), QStringLiteral("Reload"));
        QWidget *stop = toolbar_button(window.get(), QStringLiteral("Stop"));
        QVERIFY(reload && stop);
        QVERIFY(reload->isVisible() && !stop->isVisible());

        // The same window goes through both ways of stopping: first a click on Stop, then Escape
        // in the page. The second round also shows that the first left the window in working
        // order.
        for (const bool by_escape : {false, true}) {
            // New spies for each round, so that the first recorded finish belongs to this load and
            // not to the round before.
            QSignalSpy started(view, &QWebEngineView::loadStarted);
            QSignalSpy finished(view, &QWebEngineView::loadFinished);
            type_address(window.get(), server.url(QStringLiteral("/slow/8000/Never")).toString());
            QVERIFY(started.wait(web_timeout));
            // The buttons must have changed places before Stop is clicked, because the click needs
            // a visible target.
            QTRY_VERIFY(stop->isVisible() && !reload->isVisible());
            if (by_escape) {
                view->setFocus();
                // The engine takes its keyboard input in an inner widget, the view's focus proxy.
                // Escape must go to that widget, and focus may reach it only after some events
                // have been handled.
                QTRY_VERIFY(view->focusProxy() && view->focusProxy()->hasFocus());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            } else {
                QTest::mouseClick(stop, Qt::LeftButton, {}, stop->rect().center());
            }
            QVERIFY(finished.wait(web_timeout));
            QCOMPARE(finished.first().first().toBool(), false);  // stopped, not loaded
            QTRY_VERIFY(reload->isVisible() && !stop->isVisible());
            // The page shown before stays, with its address.
            QCOMPARE(view->title(), QStringLiteral("Home"));
            QCOMPARE(window->url_bar->text(), server.titled(QStringLiteral("Home")).toString());
        }
    }

    void escape_in_the_address_bar_stops_the_load()
    {
        OpenWindow window;
        QWebEngineView *view = home_view(window.get());
        // Created after the home page has finished, so its first entry can only be the slow load.
        QSignalSpy finished(view, &QWebEngineView::loadFinished);
        type_address(window.get(), server.url(QStringLiteral("/slow/8000/Never")).toString());
        QTRY_VERIFY(toolbar_button(window.get(), QStringLiteral("Stop"))->isVisible());
        // Brings the focus back to the address bar, so that Escape is tried there and not in the
        // page.
        testsupport::press(window.get(), Qt::Key_L, Qt::ControlModifier);
        QTest::keyClick(window->url_bar, Qt::Key_Escape);
        QVERIFY(finished.wait(web_timeout));
        QCOMPARE(finished.first().first().toBool(), false);
    }

    // The test server's certificate is trusted by no one, so the lock a
    // secure page leaves is put there as that page would have.
    void no_lock_is_left_over_from_the_page_before()
    {
        OpenWindow window;
        QWebEngineView *view = home_view(window.get());
        // If the theme gave the same picture for both names, the comparisons below would pass
        // without proving anything.
        QVERIFY(icon_image("security-high") != icon_image("security-low"));
        window->security_indicator->setPixmap(theme_icon(QStringLiteral("security-high")).pixmap(16, 16));
        QSignalSpy started(view, &QWebEngineView::loadStarted);
        type_address(window.get(), server.url(QStringLiteral("/slow/2000/Plain")).toString());
        QVERIFY(started.wait(web_timeout));
        // Compared as soon as the load starts, before the slow page has arrived: the old lock must
        // go at once. The second comparison, after the title is in, shows that it does not come
        // back.
        QCOMPARE(indicator_image(window.get()), icon_image("security-low"));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Plain"), web_timeout);
        QCOMPARE(indicator_image(window.get()), icon_image("security-low"));
    }

    void the_source_of_a_page_is_shown_typed_or_by_ctrl_u()
    {
        OpenWindow window;
        QWebEngineView *view = home_view(window.get());
        const QString address = server.titled(QStringLiteral("Home")).toString();

        testsupport::press(window.get(), Qt::Key_U, Qt::ControlModifier);
        // The source opens in a second tab, index 1, and leaves the home page untouched in tab 0.
        QTRY_COMPARE_WITH_TIMEOUT(window->tab_widget->count(), 2, web_timeout);
        auto *source = qobject_cast<QWebEngineView *>(window->tab_widget->widget(1));
        QCOMPARE(window->tab_widget->currentWidget(), source);
        QTRY_COMPARE_WITH_TIMEOUT(source->url().toString(), QStringLiteral("view-source:") + address, web_timeout);
        // The title tag is visible text only in a source view; the normal home page would not show
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(page_text(source).contains(QStringLiteral("<title>Home</title>")), web_timeout);

        // Back to the home tab, where the typed address must load in that same view. The checks
        // below therefore look at view and not at source.
        window->tab_widget->setCurrentIndex(0);
        type_address(window.get(), QStringLiteral("view-source:") + address);
        QTRY_COMPARE_WITH_TIMEOUT(view->url().toString(), QStringLiteral("view-source:") + address, web_timeout);
        QTRY_VERIFY_WITH_TIMEOUT(page_text(view).contains(QStringLiteral("<title>Home</title>")), web_timeout);
    }

    void a_crashed_tab_says_so_and_reload_brings_the_page_back()
    {
        OpenWindow window;
        QWebEngineView *view = home_view(window.get());
        const QUrl address = view->url();
        // Wait for a real process id: kill with 0 would signal the whole process group, this test
        // included.
        QTRY_VERIFY(view->page()->renderProcessPid() > 0);
        ::kill(pid_t(view->page()->renderProcessPid()), SIGKILL);

        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("This tab crashed"), web_timeout);
        QCOMPARE(window->windowTitle(), QStringLiteral("This tab crashed - Tarnel Browser"));
        // The crash notice has its own title, but the address bar must keep the address of the
        // page that was lost.
        QCOMPARE(window->url_bar->text(), address.toString());
        // The notice names the cause, here a process killed by a signal. Its text can arrive after
        // its title, hence the wait.
        QTRY_VERIFY(page_text(view).contains(QStringLiteral("stopped from outside")));
        QVERIFY(page_text(view).contains(address.toString()));

        testsupport::press(window.get(), Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Home"), web_timeout);
        // Reload must return to the address saved before the crash and not load the notice again.
        QCOMPARE(view->url(), address);
        QCOMPARE(window->url_bar->text(), address.toString());
    }

    void window_print_opens_the_print_dialog()
    {
        OpenWindow window;
        home_view(window.get());
        bool asked = false;
        // Set up before the page opens, so that the dialog is met whenever it appears. Rejecting
        // it closes it without printing; left open, it would hold up the test.
        testsupport::when_modal_shows("QPrintDialog", [&asked](QWidget *dialog) {
            asked = true;
            static_cast<QPrintDialog *>(dialog)->reject();
        });
        testsupport::title_in_new_tab(window.get(), server.url(QStringLiteral("/print")));
        QTRY_VERIFY_WITH_TIMEOUT(asked, web_timeout);
    }

    // A page that prints again and again gets one dialog at a time; after two
    // cancels it is left quiet (a click on the page lets it ask again, as the
    // sign-in test shows). The window stays the user's meanwhile.
    void a_page_that_prints_again_and_again_is_asked_twice_then_left_quiet()
    {
        OpenWindow window;
        home_view(window.get());
        testsupport::DialogRefuser print_dialogs("QPrintDialog");
        testsupport::title_in_new_tab(window.get(), server.url(QStringLiteral("/print-loop")));
        // Remembered now, because Ctrl+T below makes another tab current.
        QWebEngineView *printing = window->current_web_view();
        QTRY_COMPARE_WITH_TIMEOUT(print_dialogs.shown(), 2, web_timeout);
        // The page goes on asking during this time, about twenty times at one call per 100 ms, and
        // the count must still be two afterwards.
        QTest::qWait(2000);
        QCOMPARE(print_dialogs.shown(), 2);

        // With Home and the printing page this is 2. Ctrl+T makes it 3, and closing the printing
        // tab brings it back to 2, so the window still obeys while the page keeps asking.
        const int tabs = window->tab_widget->count();
        testsupport::press(window.get(), Qt::Key_T, Qt::ControlModifier);
        QTRY_COMPARE(window->tab_widget->count(), tabs + 1);
        window->tab_widget->setCurrentWidget(printing);
        testsupport::press(window.get(), Qt::Key_W, Qt::ControlModifier);
        QTRY_COMPARE(window->tab_widget->count(), tabs);
    }

    // A page that sends itself to another program again and again is asked
    // about once; refused, it is not asked again. A link the user clicks
    // goes to the other program at once.
    void a_page_that_keeps_sending_itself_elsewhere_is_asked_once()
    {
        LinkCatcher mail;
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &mail, "open");
        // URL handlers are global to the program, so this one must not outlive the test. The guard
        // is declared after the catcher and therefore runs first, which removes the handler while
        // its object still exists.
        const auto no_handler_after = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); });
        OpenWindow window;
        home_view(window.get());
        testsupport::DialogRefuser questions("QMessageBox");
        testsupport::title_in_new_tab(window.get(), server.url(QStringLiteral("/mail-loop")));
        QTRY_COMPARE_WITH_TIMEOUT(questions.shown(), 1, web_timeout);
        // At one attempt every 250 ms the page tries about eight more times here, without a second
        // question.
        QTest::qWait(2000);
        QCOMPARE(questions.shown(), 1);
        QVERIFY(mail.opened.isEmpty());

        QVERIFY(testsupport::click_element(window->current_web_view(), QStringLiteral("document.getElementById('mail')")));
        QTRY_VERIFY_WITH_TIMEOUT(mail.opened.contains(QUrl(QStringLiteral("mailto:clicked@example.com"))), web_timeout);
        // Still one: the clicked link reached the catcher without raising a question of its own.
        QCOMPARE(questions.shown(), 1);
    }

    // Qt Test runs this before the test of the same name and then runs that test once per row,
    // with the columns fetched by name. The scheme is the one the question has to show to the
    // user.
    void a_page_that_sends_itself_to_another_program_asks_first_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("scheme");
        QTest::newRow("a meeting app") << "/meeting" << "Meeting" << "zoommtg";
        QTest::newRow("mail") << "/mail" << "Contact" << "mailto";
    }

    void a_page_that_sends_itself_to_another_program_asks_first()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QFETCH(QString, scheme);
        OpenWindow window;
        QWebEngineView *view = home_view(window.get());
        // The dialog handler fills these two by reference while the test waits below, so they must
        // live until the wait is over.
        QString question;
        bool engine_went_on = false;
        testsupport::when_modal_shows("QMessageBox", [&question, &engine_went_on, view](QWidget *dialog) {
            auto *box = static_cast<QMessageBox *>(dialog);
            question = box->text() + QLatin1Char('\n') + box->informativeText();
            // The question must not hold the engine up while it waits.
            engine_went_on = testsupport::run_javascript(view->page(), QStringLiteral("6 * 7")) == QVariant(42);
            // Clicked last, since the script above has to run while the question is still open.
            // The default button is the answer a user gives by just pressing Enter.
            box->defaultButton()->click();
        });
        type_address(window.get(), server.url(path).toString());
        QTRY_VERIFY_WITH_TIMEOUT(!question.isEmpty(), web_timeout);
        QVERIFY2(question.startsWith(QStringLiteral("Open this link with another program?")), qPrintable(question));
        // The scheme must appear in double quotes with its colon, for the first row as "zoommtg:".
        QVERIFY2(question.contains(QLatin1Char('"') + scheme + QStringLiteral(":\"")), qPrintable(question));
        QVERIFY(engine_went_on);
        // The page stays as it was.
        QCOMPARE(testsupport::run_javascript(view->page(), QStringLiteral("document.title")).toString(), title);
        QCOMPARE(view->title(), title);
        // The attempt to leave must not show in the address either: both the view and the address
        // bar keep the page that asked.
        QCOMPARE(view->url(), server.url(path));
        QCOMPARE(window->url_bar->text(), server.url(path).toString());
    }
};

// Supplies the main function that runs the test class. The moc file included after it is needed
// because classes with Q_OBJECT are defined in this source file and not in a header.
TARNEL_TEST_MAIN(UnrulyPagesTest)
#include "tst_unruly_pages.moc"
