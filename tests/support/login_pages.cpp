/*
 * Serves small login pages and drives them with clicks and key events. The pages range from a
 * plain form to logins sent by script and fields that are in the document but cannot be seen.
 * sign_in loads an address and hands over to type_login, which fills the two fields through
 * type_into and waits for the title of the welcome page. Fields are found by the ids the pages
 * give them, user and pass.
 */
#include "support/login_pages.h"

#include "support/test_server.h"
#include "support/web_waits.h"

#include "app/tarnel_browser.h"

#include <QApplication>
#include <QTest>
#include <QWebEngineView>

namespace testsupport {

namespace {

// The action has no host, so the form posts to whichever origin served it, also inside a frame.
const QByteArray login_form = R"(
<form method="post" action="/welcome">
  <input id="user" name="user" type="text">
  <input id="pass" name="pass" type="password">
  <button id="go" type="submit">Sign in</button>
</form>)";

QByteArray page(const QByteArray &title, const QByteArray &body)
{
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>" + body
           + "</body></html>";
}

// The id and `style` go on the wrapping div and `field_style` on both inputs. The inputs have no
// ids, so they cannot be mistaken for user and pass.
QByteArray hidden_form(const char *id, const char *style, const char *field_style = "")
{
    return QByteArray("<div id=\"") + id + "\" style=\"" + style + "\"><form><input type=\"text\" style=\""
           + field_style + "\"><input type=\"password\" style=\"" + field_style + "\"></form></div>";
}

}  // namespace

void add_login_pages(TestServer &server)
{
    server.add_page("/login", page("Sign In", login_form));
    server.add_page("/welcome", page("Welcome", "<p>Signed in.</p>"));
    // Without a form there is no submit event; setting location.href is an ordinary navigation
    // that carries neither value.
    server.add_page("/script-login", page("Script Sign In", R"(
<input id="user" type="text"><input id="pass" type="password">
<button id="go" onclick="location.href = '/welcome'">Sign in</button>)"));
    // The html delimiter is needed because the text holds a parenthesis followed by a quote, in
    // inset(50%)", which would end a plain raw string. The script stands last so that every form
    // exists when it runs.
    server.add_page("/unseen-logins", page("Unseen", login_form + R"html(
<style>form { margin: 8px 0 } input { width: 160px; height: 22px }</style>
<div id="clipped" style="clip-path: inset(50%)"><form><input><input type="password"></form></div>
<div style="position: relative">
  <div id="covered"><form><input><input type="password"></form></div>
  <div style="position: absolute; top: 0; left: 0; right: 0; bottom: 0; background: white"></div>
</div>
<div id="faint" style="opacity: 0.11"><form><input style="width:5px;height:5px;padding:0;border:0"><input
  type="password" style="width:5px;height:5px;padding:0;border:0"></form></div>
<div id="below" style="margin-top: 20000px"><form><input><input type="password"></form></div>
<script>
function allPasswords() {
  return Array.from(document.querySelectorAll('input[type=password]')).map((i) => i.value).join('');
}
window.readByPage = null;
setTimeout(() => { window.readByPage = allPasswords(); }, 500);
</script>)html"));
    // form.submit() called from script sends the form without firing its submit event, so a
    // listener for that event hears nothing.
    server.add_page("/scripted-submit", page("Scripted Sign In", R"html(
<form id="form" method="post" action="/welcome">
  <input id="user" name="user" type="text"><input id="pass" name="pass" type="password">
</form>
<button id="go" onclick="document.getElementById('user').value = 'page-user';
  document.getElementById('pass').value = 'page-chosen-pw'; document.getElementById('form').submit()">Go</button>)html"));
    server.add_page("/login-reporting", page("Reporting Sign In", login_form + R"(
<script>
window.addEventListener('message', function (event) {
  if (event.data === 'report')
    parent.postMessage('pass=' + document.getElementById('pass').value
                       + ';user=' + document.getElementById('user').value, '*');
});
</script>)"));
    // The other frame gets its address from script because the port is known only once the page is
    // served. window.reported stays null until a frame posts a message.
    server.add_page("/framed", page("Framed", hidden_form("none", "display:none")
        + hidden_form("invisible", "visibility:hidden") + hidden_form("offscreen", "position:absolute;left:-10000px")
        + hidden_form("tiny", "", "width:1px;height:1px;padding:0;border:0") + R"(
<iframe id="own" src="/login" width="400" height="120"></iframe>
<iframe id="other" width="400" height="120"></iframe>
<script>
window.reported = null;
window.addEventListener('message', function (event) { window.reported = event.data; });
document.getElementById('other').src = 'http://localhost:' + location.port + '/login-reporting';
</script>)"));
}

// The QVERIFY and QTRY macros fail with a plain return, so the functions here that use them must
// return void.
void type_into(TarnelBrowser *window, const QString &field, const QString &text)
{
    QWebEngineView *view = window->current_web_view();
    QApplication::setActiveWindow(window);
    // Right after the bar above the page shows or hides, the page may still
    // sit where it was: a click that missed is made again, as a person would.
    const auto focused = [view, &field] {
        return run_javascript(view->page(), "document.activeElement.id").toString() == field;
    };
    // At most ten clicks, each given half a second to move the focus; none is made when the field
    // already has it.
    for (int attempt = 0; attempt < 10 && !focused(); ++attempt) {
        QVERIFY(click_element(view, QStringLiteral("document.getElementById('%1')").arg(field)));
        if (QTest::qWaitFor(focused, 500))
            break;
    }
    QVERIFY(focused());
    // Keys go to the view's focus proxy, the widget that takes its input. Ctrl+A selects the old
    // value so that typing replaces it. An empty `text` types nothing, so the old value would stay
    // and the comparison below would fail.
    QTest::keyClick(view->focusProxy(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(view->focusProxy(), text);
    // The page handles keys in its own time, so its value is polled until it matches.
    QTRY_COMPARE(run_javascript(view->page(), QStringLiteral("document.getElementById('%1').value").arg(field))
                     .toString(),
                 text);
}

void type_login(TarnelBrowser *window, const QString &username, const QString &password)
{
    type_into(window, QStringLiteral("user"), username);
    // The password comes second so that it has the focus when Return is pressed, which submits the
    // form.
    type_into(window, QStringLiteral("pass"), password);
    QWebEngineView *view = window->current_web_view();
    QTest::keyClick(view->focusProxy(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Welcome"), 30000);
}

void sign_in(TarnelBrowser *window, const QUrl &address, const QString &username, const QString &password)
{
    QWebEngineView *view = window->current_web_view();
    // load() returns at once, while the old page may still be showing.
    view->load(address);
    // A load that ends now may be the one before: the page must be this one.
    QTRY_VERIFY_WITH_TIMEOUT(view->url() == address
                                 && run_javascript(view->page(), "document.readyState").toString() == "complete",
                             30000);
    type_login(window, username, password);
}

}  // namespace testsupport
