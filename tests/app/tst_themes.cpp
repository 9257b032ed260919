/*
 * Checks the theme style sheets first as text and then on real windows. For the text checks a
 * sheet is broken into flat declaration lines, and its leading lines are compared with a list
 * built from the theme's colours. For the window checks a name is written to the themes store and
 * the window's sheet is read after it opens or after apply_theme(). The store outlives a single
 * test, so each window test must write or remove the name before it opens its window.
 */
#include "app/tarnel_browser.h"
#include "app/themes.h"
#include "settings/settings_stores.h"
#include "support/open_window.h"
#include "support/test_main.h"
#include "support/test_server.h"

#include <QRegularExpression>

using testsupport::OpenWindow;

namespace {

// "selector | property | value" for every declaration, in sheet order.
QStringList declarations(const QString &sheet)
{
    QStringList result;
    // Takes everything up to an opening brace as the selector and everything up to the next
    // closing brace as the body. Nested braces aren't understood, and a comment between two rules
    // would become part of the next selector.
    const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^}]*)\\}"));
    for (auto match = rule.globalMatch(sheet); match.hasNext();) {
        const auto m = match.next();
        const QString selector = m.captured(1).trimmed();
        for (const QString &declaration : m.captured(2).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const int colon = declaration.indexOf(QLatin1Char(':'));
            // Skips pieces without a colon, such as the white space left after the last semicolon
            // of a rule.
            if (colon < 0)
                continue;
            // Splits at the first colon only, so a value may hold colons itself. "QMenu { color:
            // #ffffff; }" gives "QMenu | color | #ffffff".
            result << selector + " | " + declaration.left(colon).trimmed() + " | "
                          + declaration.mid(colon + 1).trimmed();
        }
    }
    return result;
}

// Builds the lines that declarations() must give for a theme. The list v needs ten colours and is
// read by position; some serve several places, such as v[2] for the toolbar, the tabs and the
// status bar, so a new colour in the middle shifts the meaning of the ones after it.
QStringList expected_declarations(const QStringList &v, const QString &menu_selected_text)
{
    QStringList d{
        "QMainWindow, QWidget | background-color | " + v[0],
        "QMainWindow, QWidget | color | " + v[1],
        "QToolBar | background-color | " + v[2],
        "QToolBar | border | none",
        "QToolBar | padding | 4px",
        "QLineEdit | background-color | " + v[3],
        "QLineEdit | color | " + v[4],
        "QLineEdit | border | 1px solid " + v[5],
        "QLineEdit | border-radius | 4px",
        "QLineEdit | padding | 5px",
        "QTabWidget::pane | border | none",
        "QTabWidget::pane | background-color | " + v[0],
        "QTabBar::tab | background-color | " + v[2],
        "QTabBar::tab | color | " + v[6],
        "QTabBar::tab | padding | 8px",
        "QTabBar::tab | border-top-left-radius | 4px",
        "QTabBar::tab | border-top-right-radius | 4px",
        "QTabBar::tab | margin-right | 2px",
        "QTabBar::tab:selected | background-color | " + v[3],
        "QTabBar::tab:selected | border-bottom | 2px solid " + v[7],
        "QMenu | background-color | " + v[8],
        "QMenu | color | " + v[1],
        "QMenu | border | 1px solid " + v[5],
        "QMenu::item:selected | background-color | " + v[9],
    };
    // The line has to go in before the status bar's, since the comparison is by order. An empty
    // text means that the theme declares no text colour for a selected menu entry.
    if (!menu_selected_text.isEmpty())
        d << "QMenu::item:selected | color | " + menu_selected_text;
    d << "QStatusBar | background-color | " + v[2] << "QStatusBar | color | " + v[6];
    return d;
}

// A null variant removes the key, which gives the state of a first start; storing an empty name
// would not be the same thing.
void store_theme(const QVariant &name)
{
    auto themes = stores::open(stores::themes);
    if (name.isNull())
        themes->remove(keys::current_theme);
    else
        themes->setValue(keys::current_theme, name);
}

}  // namespace

class ThemesTest : public QObject
{
    Q_OBJECT

    testsupport::TestServer server;

private slots:
    void initTestCase() { testsupport::store_home_page(server.titled(QStringLiteral("Home"))); }

    void sheets_hold_their_rules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("menu_selected_text");

        QTest::newRow("dark") << "dark"
                              << QStringList{"#1a1a1a", "#ffffff", "#2d2d2d", "#3d3d3d", "#ffffff", "#555555",
                                             "#cccccc", "#4a90e2", "#2d2d2d", "#4a90e2"}
                              << "";
        QTest::newRow("light") << "light"
                               << QStringList{"#ffffff", "#000000", "#f0f0f0", "#ffffff", "#000000", "#cccccc",
                                              "#555555", "#4a90e2", "#ffffff", "#e0e0e0"}
                               << "";
        // The only row with a text colour for the selected menu entry: black on the bright
        // #00ccff. The other two leave it out and so expect one line fewer.
        QTest::newRow("blue") << "blue"
                              << QStringList{"#0a1a2a", "#ffffff", "#1a2a3a", "#2a3a4a", "#ffffff", "#3a4a5a",
                                             "#aaccff", "#00ccff", "#1a2a3a", "#00ccff"}
                              << "#000000";
    }

    void sheets_hold_their_rules()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, values);
        QFETCH(QString, menu_selected_text);
        const auto sheet = style_sheet_for(name);
        // The result may hold no sheet, so this must come before it is dereferenced below.
        QVERIFY(sheet);
        // The theme's own rules come first, unchanged; what follows them only
        // keeps lists and check boxes readable.
        const QStringList expected = expected_declarations(values, menu_selected_text);
        // Only as many lines as expected are compared, so rules added at the end pass, while a
        // changed, missing or reordered one among the first lines fails. A sheet that is too short
        // fails as well, because mid() then returns a shorter list.
        QCOMPARE(declarations(*sheet).mid(0, expected.size()), expected);
    }

    void only_exact_lower_case_names_have_a_sheet()
    {
        QVERIFY(!style_sheet_for(QStringLiteral("Light")));
        QVERIFY(!style_sheet_for(QStringLiteral("DARK")));
        QVERIFY(!style_sheet_for(QString()));
    }

    void a_first_start_is_dark()
    {
        // Removes any name stored by an earlier test, so that the window really sees none.
        store_theme(QVariant());
        OpenWindow window;
        QCOMPARE(window->styleSheet(), dark_style_sheet());
    }

    void an_unknown_stored_name_keeps_the_sheet()
    {
        store_theme(QStringLiteral("Light"));
        OpenWindow window;
        // A name that isn't known leaves the window with no sheet at all; the dark default is for
        // a missing name only.
        QCOMPARE(window->styleSheet(), QString());
        // Puts a sheet in place first, since a window without one couldn't show that apply_theme()
        // leaves the current sheet alone.
        window->apply_blue_theme();
        window->apply_theme();
        QCOMPARE(window->styleSheet(), blue_style_sheet());
    }

    void a_new_sheet_replaces_the_old_one_whole()
    {
        store_theme(QStringLiteral("dark"));
        OpenWindow window;
        // The stored name changes while the window is open, and apply_theme() is what makes the
        // window read it.
        store_theme(QStringLiteral("blue"));
        window->apply_theme();
        QCOMPARE(window->styleSheet(), blue_style_sheet());
        // The dark window background, a colour that is not among the blue theme's values; finding
        // it would mean the new sheet had been appended to the old one.
        QVERIFY(!window->styleSheet().contains(QLatin1String("#1a1a1a")));
    }
};

TARNEL_TEST_MAIN(ThemesTest)
#include "tst_themes.moc"
