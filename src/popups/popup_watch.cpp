#include "popups/popup_watch.h"

#include "browsing/page_script.h"

#include <QRandomGenerator>
#include <QWebEnginePage>

namespace {

const char key_property[] = "tarnelPopupWatchKey";

// The note starts with the page's own key, which the page's scripts cannot
// read: it lives only inside the watch's closure, never in a function's text.
// The user's action and the engine's functions are read before the page's
// scripts can replace them; window.open uses the action up.
QString watch_script(const QString &key)
{
    return QStringLiteral(R"js((() => {
  const key = '%1';
  const open = window.open;
  const apply = Reflect.apply;
  const note = console.log.bind(console);
  const activation = navigator.userActivation;
  const isActive = activation && Object.getOwnPropertyDescriptor(Object.getPrototypeOf(activation), 'isActive').get;
  const toURL = URL;
  window.open = function (address) {
    const clicked = !isActive || apply(isActive, activation, []);
    const opened = apply(open, this, arguments);
    if (opened === null && !clicked) {
      let target = '';
      try { target = new toURL(address === undefined ? '' : String(address), document.baseURI).href; } catch (e) {}
      note(key + target);
    }
    return opened;
  };
})();)js")
        .arg(key);
}

QString new_key()
{
    QString key = QStringLiteral("tarnel:popup-blocked:");
    for (int i = 0; i < 4; ++i)
        key += QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, QLatin1Char('0'));
    return key + QLatin1Char(' ');
}

}  // namespace

void install_popup_watch(QWebEnginePage *page)
{
    const QString key = new_key();
    page->setProperty(key_property, key);
    add_main_world_script(page, QStringLiteral("tarnel-popup-watch"), watch_script(key));
}

std::optional<QUrl> blocked_popup_address(const QWebEnginePage *page, const QString &console_message)
{
    const QString key = page->property(key_property).toString();
    if (key.isEmpty() || !console_message.startsWith(key))
        return std::nullopt;
    const QUrl address(console_message.mid(key.size()));
    if (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https"))
        return std::nullopt;
    return address;
}
