/*
 * Feeds HTML strings to the assistant and compares the whole returned text, spaces included. Qt
 * Test runs summaries once for each row of summaries_data, and every call builds a new
 * AIAssistant, so no row depends on another.
 */
#include "tools/ai_assistant.h"
#include "support/test_main.h"

class AIAssistantTest : public QObject
{
    Q_OBJECT

private slots:
    void summaries_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("summary");
        // One code point of four UTF-8 bytes and two QChars. 500 of them make a QString of size
        // 1000 that must come back uncut, so the limit counts code points.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("no paragraphs") << "<html><body><div>text</div></body></html>" << "";
        QTest::newRow("fewer than three") << "<p>one</p><p>two</p>" << "one two";
        QTest::newRow("only the first three") << "<p>1</p><p>2</p><p>3</p><p>4</p>" << "1 2 3";
        QTest::newRow("nested markup and untrimmed text") << "<p> a <b>bold <i>it</i></b> end </p>"
                                                           << " a bold it end ";
        QTest::newRow("line breaks and spaces kept") << "<p>line\nnext   wide</p>" << "line\nnext   wide";
        QTest::newRow("paragraphs inside other elements, document order")
            << "<div><p>first</p><section><p>second</p></section></div><p>third</p>" << "first second third";
        QTest::newRow("character references") << "<p>fish &amp; chips</p>" << "fish & chips";
        QTest::newRow("exactly 500 characters") << "<p>" + QString(500, 'x') + "</p>" << QString(500, 'x');
        // The limit applies before the dots are added: 501 characters give 500 plus "...", 503 in
        // all.
        QTest::newRow("501 characters") << "<p>" + QString(501, 'x') + "</p>" << QString(500, 'x') + "...";
        QTest::newRow("500 characters outside the BMP") << "<p>" + emoji.repeated(500) + "</p>" << emoji.repeated(500);
        QTest::newRow("501 characters outside the BMP") << "<p>" + emoji.repeated(501) + "</p>"
                                                        << emoji.repeated(500) + "...";
        // The second p tag closes the first paragraph, giving two texts joined by one space.
        QTest::newRow("broken markup") << "<p>open <b>never closed<p>next" << "open never closed next";
        QTest::newRow("deep nesting") << "<p>" + QString("<span>").repeated(20000) + "deep</p>" << "deep";
    }

    void summaries()
    {
        QFETCH(QString, html);
        QFETCH(QString, summary);
        QCOMPARE(AIAssistant().summarize_page(html), summary);
    }

    void answers_repeat_the_question_as_typed()
    {
        // The fixed text ends in one space and the question keeps its own two, hence three before
        // "why?".
        QCOMPARE(AIAssistant().answer_question("  why?  ", "<p>x</p>"),
                 QStringLiteral("Based on the page content, I found information related to your question:   why?  "));
    }
};

TARNEL_TEST_MAIN(AIAssistantTest)
#include "tst_ai_assistant.moc"
