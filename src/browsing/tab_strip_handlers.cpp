// The main window's handlers of the tab strip's comforts: the tab menu and
// muting a tab.
#include "app/tarnel_browser.h"

#include "browsing/tab_menu.h"
#include "browsing/tab_strip.h"

#include <QMenu>
#include <QWebEnginePage>
#include <QWebEngineView>

void TarnelBrowser::show_tab_menu(int index, const QPoint &global_position)
{
    tab_menu(this, index)->popup(global_position);
}

void TarnelBrowser::toggle_tab_muted(int index)
{
    if (auto *view = qobject_cast<QWebEngineView *>(tab_widget->widget(index)))
        view->page()->setAudioMuted(!view->page()->isAudioMuted());
}

void TarnelBrowser::show_tab_audio(QWebEngineView *view)
{
    if (auto *strip = qobject_cast<TabStrip *>(tab_widget))
        strip->show_audio(tab_widget->indexOf(view), view->page()->recentlyAudible(), view->page()->isAudioMuted());
}
