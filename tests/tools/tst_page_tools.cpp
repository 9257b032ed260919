/*
 * Drives whole browser windows against a local test server to check reading mode, the assistant
 * dialog and the usage labels. initTestCase registers the pages and stores the home page before
 * the tests run, and each test then opens its own window. Loading and sampling finish later than
 * the calls that start them, so the tests wait for a title, a style or a label text before they
 * compare anything. Reading mode is always entered through read(), which returns once the reading
 * document is there or its wait runs out.
 */
#include "app/tarnel_browser.h"
#include "browsing/advanced_web_view.h"
#include "support/modal_driver.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/web_waits.h"
#include "tools/ai_assistant_dialog.h"
#include "tools/reading_mode_web_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QWebEnginePage>
#include <QWebEngineProfile>

using testsupport::OpenWindow;

class PageToolsTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

    // Puts the current tab of `window` into reading mode and waits for the
    // reading document; gives the reading view.
    static QWebEngineView *read(TarnelBrowser *window)
    {
        // The view is fetched after the toggle because the tab may then hold a different one; a
        // pointer taken earlier could name the view that was replaced.
        window->toggle_reading_mode();
        auto *view = window->current_web_view();
        // Looks for a rule of the reading document's own style. A page without a style element
        // gives an empty string instead of a script error, and the p{} style of /plain does not
        // match, so the source page cannot end the wait.
        if (!QTest::qWaitFor([view] {
                return testsupport::run_javascript(view->page(), "document.querySelector('style') ? "
                                                                 "document.querySelector('style').textContent : ''")
                    .toString()
                    .contains("max-width: 800px");
            }, 30000))
            qWarning("the reading document did not arrive");
        // The view is returned after a timeout too, and the caller's comparisons then fail.
        // QVERIFY does not fit here, since it expands to a bare return and this function returns a
        // pointer.
        return view;
    }

    // The value keeps its script type, so callers compare with a QVariant of the matching bool or
    // string.
    static QVariant in_page(QWebEngineView *view, const QString &script)
    {
        return testsupport::run_javascript(view->page(), script);
    }

private slots:
    void initTestCase()
    {
        // The escaped tags make the title text "A <b>bold</b> story". The role="main" element
        // stands before both articles, so taking the first candidate in document order would pick
        // the wrong one.
        server.add_page("/article", "<html><head><title>A &lt;b&gt;bold&lt;/b&gt; story</title></head><body>"
                                    "<nav>menu</nav><div role=\"main\">main part</div>"
                                    "<article id=\"first\"><p>First article <img src=\"pic.png\"> "
                                    "<a href=\"next.html\">next</a></p></article>"
                                    "<article id=\"second\">Second</article></body></html>");
        // Each element that has to go holds its own word, so a failure names the one that stayed.
        server.add_page("/plain", "<html><head><title>Plain</title><style>p{}</style></head><body>"
                                  "<header>top</header><nav>menu</nav><p>kept text</p><aside>side</aside>"
                                  "<div class=\"advertisement\">ad</div><div class=\"sidebar\">bar</div>"
                                  "<footer>bottom</footer><script>var x = 1;</script></body></html>");
        server.add_page("/paragraphs", "<html><head><title>Paragraphs</title></head><body>"
                                       "<p>One.</p><p>Two <b>bold</b>.</p><p>Three.</p><p>Four.</p></body></html>");
        testsupport::store_home_page(server.titled(QStringLiteral("Home")));
    }

    void reading_mode_takes_the_first_article_in_place()
    {
        OpenWindow window;
        window->add_new_tab(server.url("/article"));
        window->add_new_tab(server.titled("Third"));
        // The article sits between two other tabs. A reading view appended at the end instead of
        // put in place would not have index 1.
        window->tab_widget->setCurrentIndex(1);
        QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("A <b>bold</b> story"), 30000);

        auto *view = read(window.get());
        QVERIFY(qobject_cast<ReadingModeWebView *>(view));
        QCOMPARE(window->tab_widget->indexOf(view), 1);
        QCOMPARE(window->tab_widget->count(), 3);
        QCOMPARE(in_page(view, "document.body.textContent.indexOf('First article') >= 0"), QVariant(true));
        QCOMPARE(in_page(view, "document.body.textContent.indexOf('Second') >= 0"), QVariant(false));
        QCOMPARE(in_page(view, "document.body.textContent.indexOf('main part') >= 0"), QVariant(false));
        // The title's markup is inserted as markup.
        QCOMPARE(in_page(view, "document.querySelector('h1 b') ? document.querySelector('h1 b').textContent : ''"),
                 QVariant(QStringLiteral("bold")));
        // Relative addresses resolve against the article's address.
        QCOMPARE(in_page(view, "document.querySelector('img').src"), QVariant(server.url("/pic.png").toString()));
        QCOMPARE(in_page(view, "document.querySelector('a').href"), QVariant(server.url("/next.html").toString()));
    }

    void without_an_article_the_body_is_cleaned()
    {
        OpenWindow window;
        auto *original = window->add_new_tab(server.url("/plain"));
        QTRY_COMPARE_WITH_TIMEOUT(original->title(), QStringLiteral("Plain"), 30000);
        auto *view = read(window.get());
        // The markup is read rather than the text because ">ad<" can match only with the tags
        // around it. A bare "ad" could also turn up inside a longer word.
        const QString body = in_page(view, "document.body.innerHTML").toString();
        QVERIFY2(body.contains("kept text"), qPrintable(body));
        for (const char *gone : {"top", "menu", "side", ">ad<", "bar", "bottom", "var x"})
            QVERIFY2(!body.contains(QLatin1String(gone)), gone);
        // /plain has no h1 of its own, so this heading must have been made from the title.
        QCOMPARE(in_page(view, "document.querySelector('h1').textContent"), QVariant(QStringLiteral("Plain")));
    }

    void a_private_window_reads_on_its_own_profile()
    {
        OpenWindow window(true);
        QTRY_COMPARE_WITH_TIMEOUT(window->current_web_view()->title(), QStringLiteral("Home"), 30000);
        auto *view = read(window.get());
        // Compares pointers: the reading page must use the very profile object that the window
        // owns, not another one.
        QCOMPARE(view->page()->profile(), window->private_profile.get());
    }

    void the_assistant_summarises_and_answers()
    {
        OpenWindow window;
        auto *page = window->add_new_tab(server.url("/paragraphs"));
        QTRY_COMPARE_WITH_TIMEOUT(page->title(), QStringLiteral("Paragraphs"), 30000);
        // The lambda only collects values and the checks follow later. A failing QCOMPARE inside
        // it would return from the lambda alone and skip the click that closes the dialog.
        QString summary, first_answer, answer_after_empty, answer_by_return;
        bool dialog_open_after_return = false;
        // Registered before open_ai_assistant so that it is in place when the dialog appears. It
        // captures locals by reference, so it has to run before this test returns; the wait on
        // summary sees to that.
        testsupport::when_modal_shows("AIAssistantDialog", [&](QWidget *dialog) {
            // static_cast checks nothing at run time and relies on the class name given above.
            auto *assistant = static_cast<AIAssistantDialog *>(dialog);
            summary = assistant->summary_box->toPlainText();
            assistant->question_field->setText(" what? ");
            assistant->ask_button->click();
            first_answer = assistant->answer_box->toPlainText();
            assistant->question_field->clear();
            // Asking with an empty field must leave the previous answer standing, which is why
            // both texts are kept and compared.
            assistant->ask_button->click();
            answer_after_empty = assistant->answer_box->toPlainText();
            // Return in the question field asks, as the button does.
            assistant->question_field->setFocus();
            QTest::keyClicks(assistant->question_field, QStringLiteral("and now?"));
            QTest::keyClick(assistant->question_field, Qt::Key_Return);
            answer_by_return = assistant->answer_box->toPlainText();
            // Read before the close button is clicked. Return in a dialog can also press a default
            // button, so this shows that asking did not close it.
            dialog_open_after_return = assistant->isVisible();
            assistant->close_button->click();
        });
        window->open_ai_assistant();
        QTRY_VERIFY_WITH_TIMEOUT(!summary.isEmpty(), 30000);
        // The fourth paragraph is left out, and the bold word joins its sentence without extra
        // spaces.
        QCOMPARE(summary, QStringLiteral("One. Two bold. Three."));
        QCOMPARE(first_answer,
                 QStringLiteral("Based on the page content, I found information related to your question:  what? "));
        QCOMPARE(answer_after_empty, first_answer);
        QCOMPARE(answer_by_return,
                 QStringLiteral("Based on the page content, I found information related to your question: and now?"));
        QVERIFY(dialog_open_after_return);
    }

    void a_window_closes_promptly_while_sampling()
    {
        OpenWindow window;
        // "CPU: 0%" counts as the text before a sample. A sampled figure carries a decimal point,
        // so even an idle machine's 0.0 ends the wait.
        QTRY_VERIFY_WITH_TIMEOUT(window->cpu_label->text() != QStringLiteral("CPU: 0%"), 10000);
        QVERIFY(window->cpu_label->text().contains(QLatin1Char('.')));
        QVERIFY(window->memory_label->text().startsWith(QLatin1String("Memory: ")));
        // By now a sample has been shown and the monitor is measuring again, so the window closes
        // with its sampling under way.
        window.close_and_wait();
    }
};

TARNEL_TEST_MAIN(PageToolsTest)
#include "tst_page_tools.moc"
