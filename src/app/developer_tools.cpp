/*
 * Shows one developer tools window per inspected page: the page keeps its tools page, so a later
 * call finds it and raises the window it has.
 */
#include "app/developer_tools.h"

#include "compat/web_engine.h"
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

void show_developer_tools_for(QWebEngineView *view, QWidget *main_window)
{
    QWebEnginePage *page = view->page();
    QWebEnginePage *tools = page->devToolsPage();
    if (!tools) {
        auto *window = new QWebEngineView(main_window);
        // Without this flag a widget with a parent would be drawn inside the main window.
        window->setWindowFlag(Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QStringLiteral("Developer Tools - %1").arg(page->title()));
        window->resize(1000, 700);
        // The same profile: a private window's tools keep nothing on disk.
        tools = new QWebEnginePage(page->profile(), window);
        window->setPage(tools);
        page->setDevToolsPage(tools);
        // The main window is the parent, so the view's end has to close the window separately;
        // closing also deletes it.
        QObject::connect(view, &QObject::destroyed, window, &QWidget::close);
    }
    page->triggerAction(QWebEnginePage::InspectElement);
    auto *window = view_of(tools);
    window->show();
    window->raise();
}
