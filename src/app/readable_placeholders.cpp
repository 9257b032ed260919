/*
 * Watches palette changes across the whole application and gives text fields a placeholder colour
 * of their own. An event filter on the application sees a field's change, puts the work off until
 * the event loop runs again, and then sets a new colour if the placeholder still has that of the
 * text.
 */
#include "app/readable_placeholders.h"

#include "app/contrast.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

void mute_placeholder(QLineEdit *field)
{
    QPalette palette = field->palette();
    const QColor text = palette.color(QPalette::Text);
    // A placeholder that already differs is left alone. This check also ends the round that
    // setPalette() below starts, as that sends another PaletteChange.
    if (palette.color(QPalette::PlaceholderText) != text)
        return;
    palette.setColor(QPalette::PlaceholderText, placeholder_colour(text, palette.color(QPalette::Base)));
    field->setPalette(palette);
}

class PlaceholderWatcher : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange) {
            if (auto *field = qobject_cast<QLineEdit *>(watched)) {
                // The sheet is still polishing the field; its palette is
                // final once control is back in the event loop.
                QPointer<QLineEdit> guarded(field);
                // The field may be deleted before the queued call runs; being the call's context,
                // it then takes the call with it.
                QMetaObject::invokeMethod(
                    field, [guarded] { if (guarded) mute_placeholder(guarded); }, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void keep_placeholders_readable()
{
    static PlaceholderWatcher *watcher = nullptr;
    // Before the application exists `watcher` stays null, so a later call can still install it. A
    // second filter would only queue the same work twice.
    if (watcher || !qApp)
        return;
    watcher = new PlaceholderWatcher(qApp);
    qApp->installEventFilter(watcher);
}
