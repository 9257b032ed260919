#include "popups/popup_watch.h"

#include "browsing/page_script.h"

namespace {

const QString marker = QStringLiteral("tarnel:popup-blocked ");

// The user's action is read before window.open, which uses it up.
QString watch_script()
{
    return QStringLiteral(R"js((() => {
  const open = window.open;
  const note = console.log.bind(console);
  window.open = function (address) {
    const clicked = !navigator.userActivation || navigator.userActivation.isActive;
    const opened = open.apply(this, arguments);
    if (opened === null && !clicked) {
      let target = '';
      try { target = new URL(address === undefined ? '' : String(address), document.baseURI).href; } catch (e) {}
      note('%1' + target);
    }
    return opened;
  };
})();)js")
        .arg(marker);
}

}  // namespace

void install_popup_watch(QWebEnginePage *page)
{
    add_main_world_script(page, QStringLiteral("tarnel-popup-watch"), watch_script());
}

std::optional<QUrl> blocked_popup_address(const QString &console_message)
{
    if (!console_message.startsWith(marker))
        return std::nullopt;
    const QUrl address(console_message.mid(marker.size()));
    if (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https"))
        return std::nullopt;
    return address;
}
