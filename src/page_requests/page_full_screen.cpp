#include "page_requests/page_full_screen.h"

#include "compat/web_engine.h"
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>

namespace {

constexpr int note_ms = 3000;

}  // namespace

PageFullScreen::PageFullScreen(QWidget *window, QTabWidget *tabs)
    : QObject(window),
      window(window),
      tabs(tabs)
{
    connect(tabs, &QTabWidget::currentChanged, this, [this] {
        if (page && this->tabs->currentWidget() != view_of(page))
            leave();
    });
}

void PageFullScreen::watch(QWebEnginePage *watched)
{
    connect(watched, &QWebEnginePage::fullScreenRequested, this,
            [this, watched](QWebEngineFullScreenRequest request) { requested(watched, request); });
    // A closed tab takes its full screen with it.
    connect(watched, &QObject::destroyed, this, [this] {
        if (!page && !hidden.empty())
            restore();
    });
}

void PageFullScreen::requested(QWebEnginePage *asking, QWebEngineFullScreenRequest request)
{
    if (!request.toggleOn()) {
        request.accept();
        if (asking == page)
            restore();
        return;
    }
    // Only the page the user sees may take the screen.
    if (tabs->currentWidget() != view_of(asking)) {
        request.reject();
        return;
    }
    if (page && page != asking)
        leave();
    request.accept();
    if (!page)
        enter(asking);
}

bool PageFullScreen::leave()
{
    if (!page && hidden.empty())
        return false;
    if (page)
        page->triggerAction(QWebEnginePage::ExitFullScreen);
    restore();
    return true;
}

void PageFullScreen::enter(QWebEnginePage *asking)
{
    page = asking;
    state_before = window->windowState();
    geometry_before = window->saveGeometry();
    hide_all_but(view_of(asking));
    // F11 too: the menus that carry it are hidden.
    for (const auto key : {Qt::Key_Escape, Qt::Key_F11}) {
        auto *shortcut = new QShortcut(QKeySequence(key), window);
        connect(shortcut, &QShortcut::activated, this, [this] { leave(); });
        keys.emplace_back(shortcut);
    }
    // Where no window manager takes the window to full screen, it still
    // covers the screen. (Setting a geometry ends a full-screen state, so
    // it goes first.)
    window->setGeometry(window->screen()->geometry());
    window->setWindowState((state_before & ~Qt::WindowMaximized) | Qt::WindowFullScreen);
    show_note();
}

// Everything between the window's edge and the view goes: the menus,
// toolbars, tab strip, bars and status bar; each comes back as it was.
void PageFullScreen::hide_all_but(QWidget *view)
{
    for (QWidget *kept = view; kept && kept != window; kept = kept->parentWidget()) {
        QWidget *parent = kept->parentWidget();
        if (!parent)
            break;
        for (QObject *child : parent->children()) {
            auto *sibling = qobject_cast<QWidget *>(child);
            if (sibling && sibling != kept && !sibling->isWindow() && !sibling->isHidden()) {
                hidden.emplace_back(sibling);
                sibling->hide();
            }
        }
    }
}

void PageFullScreen::show_note()
{
    note = new QLabel(tr("Press Esc to exit full screen"), window);
    note->setObjectName(QStringLiteral("FullScreenNote"));
    note->setStyleSheet(QStringLiteral("background: rgba(32, 32, 32, 220); color: white; padding: 12px 20px;"
                                       "border-radius: 6px; font-size: 14pt;"));
    note->adjustSize();
    // The window takes the screen's size only once the screen has answered.
    const QRect screen = window->screen()->geometry();
    note->move((screen.width() - note->width()) / 2, 24);
    note->show();
    note->raise();
    QTimer::singleShot(note_ms, note, &QWidget::hide);
}

void PageFullScreen::restore()
{
    page = nullptr;
    keys.clear();
    delete note;
    note = nullptr;
    if (hidden.empty())
        return;
    for (const QPointer<QWidget> &widget : hidden) {
        if (widget)
            widget->show();
    }
    hidden.clear();
    window->setWindowState(state_before);
    window->restoreGeometry(geometry_before);
}
