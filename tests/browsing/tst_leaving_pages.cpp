// Closing a tab or a window with text typed into its page, and pages that
// close themselves.
#include "app/tarnel_browser.h"
#include "support/login_pages.h"
#include "support/modal_driver.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QTabWidget>
#include <QWebEngineView>

using testsupport::OpenWindow;

namespace {

constexpr int web_timeout = 30000;

// Filled in by the message box handler while the test waits. The handler keeps a plain pointer to
// it, so a Question has to live until the box has been answered.
struct Question
{
    bool asked = false;
    QString text;
};

// Answers the page's question about leaving with the button labelled `answer`.
void answer_leave_question(Question *seen, const QString &answer)
{
    // Call this before the key or menu entry that brings up the question, since the handler does
    // its work while the box is open.
    testsupport::when_modal_shows("QMessageBox", [seen, answer](QWidget *dialog) {
        auto *box = static_cast<QMessageBox *>(dialog);
        seen->asked = true;
        seen->text = box->text();
        for (QAbstractButton *button : box->buttons()) {
            // A label may carry an ampersand that marks its shortcut key, so &Stay is compared as
            // Stay. text() gives a copy, and the button keeps its label.
            if (button->text().remove(QLatin1Char('&')) == answer) {
                button->click();
                return;
            }
        }
        qWarning() << "no button" << answer << "among" << box->buttons();
        // Without a matching button the box is still closed, so the test can go on instead of
        // hanging behind an open dialog.
        box->reject();
    });
}

}  // namespace

class LeavingPagesTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

    // A second tab with the form, text typed into it.
    QWebEngineView *form_with_typed_text(TarnelBrowser *window)
    {
        // A warning and not a QCOMPARE: that macro holds a bare return, which a function with a
        // return value cannot use.
        if (testsupport::title_in_new_tab(window, server.url(QStringLiteral("/form"))) != QLatin1String("Form"))
            qWarning("the form did not load");
        // The page objects to leaving only while its textarea holds text, and Chromium raises the
        // question only for a page the user has acted on.
        testsupport::type_into(window, QStringLiteral("note"), QStringLiteral("unsaved words"));
        return window->current_web_view();
    }

private slots:
    void initTestCase()
    {
        server.add_page("/form", "<html><head><title>Form</title></head><body><textarea id=\"note\"></textarea>"
                                 "<script>addEventListener('beforeunload', e => {"
                                 " if (document.getElementById('note').value) { e.preventDefault(); e.returnValue = ''; }"
                                 "})</script></body></html>");
        // The page's process is busy for good once asked to leave.
        server.add_page("/stuck", "<html><head><title>Stuck</title></head><body><textarea id=\"note\"></textarea>"
                                  "<script>addEventListener('beforeunload', () => { for (;;) {} })</script></body></html>");
        server.add_page("/opener", "<html><head><title>Opener</title></head><body>"
                                   "<button id=\"open\" onclick=\"window.open('/closer')\">open</button></body></html>");
        server.add_page("/closer", "<html><head><title>Closer</title></head><body>closer</body></html>");
        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
    }

    void closing_a_tab_asks_a_page_with_typed_text()
    {
        OpenWindow window;
        QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("Home"), web_timeout);
        // Goes null when the view is deleted, so the test can see that closing the tab also ended
        // its view.
        QPointer<QWebEngineView> form = form_with_typed_text(window.get());

        Question stay;
        answer_leave_question(&stay, QStringLiteral("Stay"));
        testsupport::press(window.get(), Qt::Key_W, Qt::ControlModifier);
        // The page runs in another process and its handler has to be heard first, so the question
        // comes some time after the key press.
        QTRY_VERIFY_WITH_TIMEOUT(stay.asked, web_timeout);
        QCOMPARE(stay.text, QStringLiteral("Leave this page?"));
        // Stay must leave both the tab and its page as they were, so the text is read back from
        // the live page.
        QCOMPARE(window->tab_widget->count(), 2);
        QCOMPARE(testsupport::run_javascript(form->page(), QStringLiteral("document.getElementById('note').value")),
                 QVariant(QStringLiteral("unsaved words")));

        // The answer to the first question does not carry over to the next close.
        Question leave;
        answer_leave_question(&leave, QStringLiteral("Leave"));
        testsupport::press(window.get(), Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(leave.asked, web_timeout);
        QTRY_COMPARE(window->tab_widget->count(), 1);
        QTRY_VERIFY(form.isNull());
        QCOMPARE(window->current_web_view()->title(), QStringLiteral("Home"));
    }

    void closing_the_window_asks_and_stays_open_on_stay()
    {
        OpenWindow window;
        QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("Home"), web_timeout);
        QWebEngineView *form = form_with_typed_text(window.get());
        // Puts the form in the background before Exit is chosen. Otherwise the check for index 1
        // below would hold without the window having brought the form forward.
        window->tab_widget->setCurrentIndex(0);

        Question stay;
        answer_leave_question(&stay, QStringLiteral("Stay"));
        QVERIFY(testsupport::trigger_menu_entry(window.get(), QStringLiteral("File"), QStringLiteral("Exit")));
        QTRY_VERIFY_WITH_TIMEOUT(stay.asked, web_timeout);
        QVERIFY(window->isVisible());
        QCOMPARE(window->tab_widget->count(), 2);
        // The page that asked was brought forward, its text kept.
        QCOMPARE(window->tab_widget->currentIndex(), 1);
        QCOMPARE(testsupport::run_javascript(form->page(), QStringLiteral("document.getElementById('note').value")),
                 QVariant(QStringLiteral("unsaved words")));

        Question leave;
        answer_leave_question(&leave, QStringLiteral("Leave"));
        // The window is deleted once it has closed, so its end is seen through a pointer that goes
        // null and not through a call on it.
        QPointer<TarnelBrowser> closing(window.get());
        QVERIFY(testsupport::trigger_menu_entry(window.get(), QStringLiteral("File"), QStringLiteral("Exit")));
        QTRY_VERIFY_WITH_TIMEOUT(leave.asked, web_timeout);
        QTRY_VERIFY_WITH_TIMEOUT(closing.isNull(), web_timeout);
    }

    void a_page_that_does_not_answer_is_closed()
    {
        OpenWindow window;
        QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("Home"), web_timeout);
        QCOMPARE(testsupport::title_in_new_tab(window.get(), server.url(QStringLiteral("/stuck"))),
                 QStringLiteral("Stuck"));
        testsupport::type_into(window.get(), QStringLiteral("note"), QStringLiteral("x"));
        testsupport::press(window.get(), Qt::Key_W, Qt::ControlModifier);
        // No answer to a question is set up here. The endless loop keeps the page from ever
        // replying, so the count can fall to 1 only when the browser stops waiting for it.
        QTRY_COMPARE_WITH_TIMEOUT(window->tab_widget->count(), 1, web_timeout);
    }

    void a_tab_a_script_opened_closes_on_window_close()
    {
        OpenWindow window;
        QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("Home"), web_timeout);
        QCOMPARE(testsupport::title_in_new_tab(window.get(), server.url(QStringLiteral("/opener"))),
                 QStringLiteral("Opener"));
        QVERIFY(testsupport::click_element(window->current_web_view(), QStringLiteral("document.getElementById('open')")));
        QTRY_COMPARE_WITH_TIMEOUT(window->tab_widget->count(), 3, web_timeout);
        auto *opened = qobject_cast<QWebEngineView *>(window->tab_widget->widget(2));
        QTRY_COMPARE_WITH_TIMEOUT(opened->title(), QStringLiteral("Closer"), web_timeout);
        // A script may close only a window that a script opened, which is why this tab comes from
        // the page's window.open and not from the test.
        testsupport::run_javascript(opened->page(), QStringLiteral("window.close()"));
        QTRY_COMPARE_WITH_TIMEOUT(window->tab_widget->count(), 2, web_timeout);
        QCOMPARE(window->current_web_view()->title(), QStringLiteral("Opener"));
    }
};

TARNEL_TEST_MAIN(LeavingPagesTest)
#include "tst_leaving_pages.moc"
