/*
 * Keeps the set of views that are loading and lets Stop stand in for Reload while the current view
 * is in it. Load signals from watched views change the set; they and a change of tab both run
 * show_state(), which sets the two actions and the Escape shortcut together. A view never passed
 * to watch() never counts as loading.
 */
#include "browsing/stop_button.h"

#include "app/theme_icon.h"

#include <QAction>
#include <QShortcut>
#include <QTabWidget>
#include <QToolBar>
#include <QWebEngineView>

StopButton::StopButton(QAction *reload, QToolBar *toolbar, QTabWidget *tabs)
    : QObject(tabs)
    , reload(reload)
    , tabs(tabs)
    , stop(new QAction(theme_icon(QStringLiteral("process-stop")), tr("Stop"), toolbar))
    // Only while the page has the keys, since the address bar has an Escape
    // of its own, and only while loading, since pages use Escape too.
    , escape(new QShortcut(QKeySequence(Qt::Key_Escape), tabs, nullptr, nullptr, Qt::WidgetWithChildrenShortcut))
{
    stop->setToolTip(tr("Stop loading this page"));
    stop->setVisible(false);
    toolbar->insertAction(reload, stop);
    connect(stop, &QAction::triggered, this, &StopButton::stop_current);
    connect(tabs, &QTabWidget::currentChanged, this, &StopButton::show_state);
    escape->setEnabled(false);
    connect(escape, &QShortcut::activated, this, &StopButton::stop_current);
}

void StopButton::watch(QWebEngineView *view)
{
    connect(view, &QWebEngineView::loadStarted, this, [this, view] {
        loading.insert(view);
        show_state();
    });
    connect(view, &QWebEngineView::loadFinished, this, [this, view] {
        loading.remove(view);
        show_state();
    });
    // The set holds bare pointers, so an entry left behind could make a later view at the same
    // address look busy.
    connect(view, &QObject::destroyed, this, [this, view] { loading.remove(view); });
}

bool StopButton::stop_current()
{
    QWebEngineView *view = current_view();
    if (!view || !loading.contains(view))
        return false;
    view->stop();
    return true;
}

QWebEngineView *StopButton::current_view() const
{
    return qobject_cast<QWebEngineView *>(tabs->currentWidget());
}

void StopButton::show_state()
{
    // Without a web view in front this looks up null, which is not in the set, so Reload shows.
    const bool busy = loading.contains(current_view());
    stop->setVisible(busy);
    reload->setVisible(!busy);
    escape->setEnabled(busy);
}
