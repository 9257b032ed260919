/*
 * Makes refused clipboard reads of a page wait for a decision of the browser. The installed script
 * wraps the page's read functions; on a refusal it logs the marker and waits for an event.
 * answer_clipboard_read() then sets the engine's permission and sends that event, and
 * revoke_clipboard_read() takes the permission away again.
 */
#include "page_requests/clipboard_asking.h"

#include "browsing/page_script.h"

#include <QWebEnginePage>
#include <QWebEngineSettings>

namespace {

// The script's listener and the dispatched event must use the same name, or waiting reads would
// never go on.
const QString answer_event = QStringLiteral("tarnel-clipboard-answer");

// Reads that the engine refuses ask once, then try again if allowed.
QString asking_script()
{
    // The listener is added before the marker is logged, so the answer cannot come too early. Only
    // a NotAllowedError leads to asking; other errors go straight to the caller, and a refusal
    // rethrows the first error. The second attempt is not wrapped again, so one read asks at most
    // once.
    return QStringLiteral(R"js((function () {
  const clipboard = navigator.clipboard;
  if (!clipboard) return;
  const asked = () => new Promise(resolve => {
    window.addEventListener('%1', event => resolve(event.detail === true), {once: true});
    console.info('%2');
  });
  for (const name of ['readText', 'read']) {
    const original = clipboard[name];
    if (typeof original !== 'function') continue;
    clipboard[name] = function () {
      const call = () => original.apply(clipboard, arguments);
      return call().catch(error => {
        if (error.name !== 'NotAllowedError') throw error;
        return asked().then(allowed => { if (!allowed) throw error; return call(); });
      });
    };
  }
})();)js")
        .arg(answer_event, clipboard_read_marker());
}

}  // namespace

QString clipboard_read_marker()
{
    return QStringLiteral("tarnel:clipboard-read");
}

void install_clipboard_asking(QWebEnginePage *page)
{
    add_main_world_script(page, QStringLiteral("tarnel-clipboard-asking"), asking_script());
}

void answer_clipboard_read(QWebEnginePage *page, bool allowed)
{
    // The setting changes before the event is sent, because the event makes the waiting reads try
    // again.
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanPaste, allowed);
    page->runJavaScript(QStringLiteral("window.dispatchEvent(new CustomEvent('%1', {detail: %2}))")
                            .arg(answer_event, allowed ? QStringLiteral("true") : QStringLiteral("false")));
}

void revoke_clipboard_read(QWebEnginePage *page)
{
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
}
