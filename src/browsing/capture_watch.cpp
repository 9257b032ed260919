/*
 * Installs a script that wraps the page's capture functions and supplies the expressions for
 * reading and stopping what it counted. watch_captures must come first; the expressions give
 * undefined or [] where the script has defined nothing.
 */
#include "browsing/capture_watch.h"

#include "browsing/page_script.h"
#include "compat/web_engine.h"

#include <QWebEnginePage>
#include <QWebEngineScriptCollection>

namespace {

const QString script_name = QStringLiteral("tarnel-capture-count");

// Each wrapper passes the stream through counted, which notes its tracks and returns the same
// stream, so the page gets what it asked for. Both the promise and the older callback forms are
// wrapped. A stream with camera and microphone adds two tracks; when one ends, alive drops it from
// the list and gives 1, and stopping the rest then gives [1, 0]. The check for the window property
// makes a second run in the same document do nothing.
QString capture_watch_script()
{
    // Only plain loops and saved originals: the page may have replaced any
    // method of the built-in prototypes by the time the browser asks.
    return QStringLiteral(R"js((() => {
  const devices = navigator.mediaDevices;
  if (!devices || Object.getOwnPropertyDescriptor(window, '__tarnelLiveCaptures'))
    return;
  const define = Object.defineProperty;
  const fixed = value => ({value, writable: false, configurable: false});
  const apply = Reflect.apply;
  const then = Promise.prototype.then;
  const tracksOf = MediaStream.prototype.getTracks;
  const stateOf = Object.getOwnPropertyDescriptor(MediaStreamTrack.prototype, 'readyState').get;
  const stopTrack = MediaStreamTrack.prototype.stop;
  let live = [];
  const counted = stream => {
    const tracks = apply(tracksOf, stream, []);
    for (let i = 0; i < tracks.length; i++)
      live[live.length] = tracks[i];
    return stream;
  };
  const alive = () => {
    const left = [];
    for (let i = 0; i < live.length; i++) {
      if (apply(stateOf, live[i], []) !== 'ended')
        left[left.length] = live[i];
    }
    live = left;
    return live.length;
  };
  const media = Object.getPrototypeOf(devices);
  for (const name of ['getUserMedia', 'getDisplayMedia']) {
    const original = media[name];
    if (original)
      define(media, name, fixed(function () {
        return apply(then, apply(original, this, arguments), [counted]);
      }));
  }
  for (const name of ['getUserMedia', 'webkitGetUserMedia']) {
    const original = Navigator.prototype[name];
    if (original)
      define(Navigator.prototype, name, fixed(function (constraints, success, failure) {
        return apply(original, this, [constraints, stream => success(counted(stream)), failure]);
      }));
  }
  define(window, '__tarnelLiveCaptures', {get: alive, configurable: false});
  define(window, '__tarnelStopCaptures', fixed(() => {
    const before = alive();
    for (let i = 0; i < live.length; i++)
      apply(stopTrack, live[i], []);
    return [before, alive()];
  }));
})();)js");
}

}  // namespace

void watch_captures(QWebEnginePage *page)
{
    // The lookup by name lets callers repeat this for one page without adding the script twice.
    if (scripts_named(page->scripts(), script_name).isEmpty())
        add_main_world_script(page, script_name, capture_watch_script());
}

QString live_captures_expression()
{
    return QStringLiteral("window.__tarnelLiveCaptures");
}

QString stop_captures_expression()
{
    // Tests for the function first, since calling an undefined one would throw; reading the count
    // needs no such test.
    return QStringLiteral("window.__tarnelStopCaptures ? window.__tarnelStopCaptures() : []");
}
