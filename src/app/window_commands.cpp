// The main window's simple page and window commands.
#include "app/tarnel_browser.h"

#include "app/about_text.h"
#include "app/developer_tools.h"
#include "app/open_windows.h"
#include "app/screen_fit.h"
#include "browsing/page_asks.h"
#include "browsing/page_save.h"
#include "compat/page_print.h"
#include "page_requests/page_requests.h"
#include "settings/preference_reads.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

void TarnelBrowser::new_window()
{
    show_offset(new TarnelBrowser(), this);
}

// A window opened from this one sits a little below and to the right of it,
// so the user sees that a new window opened.
void TarnelBrowser::open_file()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open HTML File"), QString(),
                                                      QStringLiteral("HTML Files (*.html *.htm);;All Files (*)"));
    if (!path.isEmpty())
        add_new_tab(QUrl::fromLocalFile(path), QFileInfo(path).fileName());
}

void TarnelBrowser::save_page()
{
    QWebEngineView *view = current_web_view();
    if (!view)
        return;
    const QString proposed = QDir(stored_download_folder()).filePath(page_file_name(view->title(), view->url()));
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save Page"), proposed,
        QStringLiteral("HTML Files (*.html);;Web Archive (*.mht);;All Files (*)"));
    if (!path.isEmpty())
        save_page_to(view->page(), path);
}

void TarnelBrowser::print_page()
{
    if (QWebEngineView *view = current_web_view())
        print_view(view);
}

// A page's own window.print(): one dialog at a time, and none after the user
// cancelled twice, until the user acts on the page again.
void TarnelBrowser::print_asked_by_page(QWebEngineView *view)
{
    const QPointer<QWebEnginePage> page(view->page());
    if (!PageAsks::of(page).open(PageAsks::Kind::print))
        return;
    const bool chosen = print_view(view);
    if (page)
        PageAsks::of(page).answered(PageAsks::Kind::print, !chosen);
}

bool TarnelBrowser::print_view(QWebEngineView *view)
{
    const QPointer<QWebEngineView> printed(view);
    // The engine prints after this returns; the callback keeps the printer.
    auto printer = std::make_shared<QPrinter>();
    QPrintDialog dialog(printer.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (!printed) {
        status_bar->showMessage(QStringLiteral("The page could not be printed: its tab was closed."), 3000);
        return true;
    }
    print_shown_page(printed, printer, [this](bool done) {
        if (!done)
            status_bar->showMessage(QStringLiteral("The page could not be printed."), 3000);
    });
    return true;
}

void TarnelBrowser::cut()
{
    if (QWebEngineView *view = current_web_view())
        view->triggerPageAction(QWebEnginePage::Cut);
}

void TarnelBrowser::copy()
{
    if (QWebEngineView *view = current_web_view())
        view->triggerPageAction(QWebEnginePage::Copy);
}

void TarnelBrowser::paste()
{
    if (QWebEngineView *view = current_web_view())
        view->triggerPageAction(QWebEnginePage::Paste);
}

void TarnelBrowser::find_text()
{
    // A search still running when the user asks for another reports nothing:
    // the engine may end it as the dialog takes the focus, as if nothing matched.
    ++find_requests;
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("Find Text"),
                                               QStringLiteral("Enter text to find:"), QLineEdit::Normal,
                                               QString(), &ok);
    if (!ok || text.isEmpty())
        return;
    find_in_page(text, false);
}

void TarnelBrowser::find_again(bool backward)
{
    if (!last_find_text.isEmpty())
        find_in_page(last_find_text, backward);
}

void TarnelBrowser::find_in_page(const QString &text, bool backward)
{
    QWebEngineView *view = current_web_view();
    if (!view)
        return;
    last_find_text = text;
    // A newer search cancels an unfinished one, which then reports nothing;
    // the engine's next result is the newest search's.
    const int request = ++find_requests;
    auto reply = std::make_shared<QMetaObject::Connection>();
    *reply = connect(view->page(), &QWebEnginePage::findTextFinished, this,
                     [this, text, request, reply](const QWebEngineFindTextResult &result) {
        // The newer engine may first report the matches it counted before it
        // has chosen one; the answer comes after.
        if (result.numberOfMatches() > 0 && result.activeMatch() == 0)
            return;
        disconnect(*reply);
        if (request != find_requests)
            return;
        if (result.numberOfMatches() == 0)
            status_bar->showMessage(QStringLiteral("\"%1\" was not found.").arg(text), 3000);
        else
            status_bar->showMessage(tr("Match %1 of %2").arg(result.activeMatch()).arg(result.numberOfMatches()));
    });
    const QWebEnginePage::FindFlags flags = backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags();
    view->findText(text, flags);
}

// The engine keeps the factor within its own bounds.
void TarnelBrowser::zoom_in()
{
    if (QWebEngineView *view = current_web_view()) {
        view->setZoomFactor(view->zoomFactor() + 0.1);
        zoom_changed(view);
    }
}

void TarnelBrowser::zoom_out()
{
    if (QWebEngineView *view = current_web_view()) {
        view->setZoomFactor(view->zoomFactor() - 0.1);
        zoom_changed(view);
    }
}

void TarnelBrowser::reset_zoom()
{
    if (QWebEngineView *view = current_web_view()) {
        view->setZoomFactor(1.0);
        zoom_changed(view);
    }
}

void TarnelBrowser::toggle_fullscreen()
{
    // F11 during a page's own full screen gives the window back as it was.
    if (page_requests->leave_full_screen())
        return;
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

void TarnelBrowser::show_extensions()
{
    QMessageBox::information(this, QStringLiteral("Extensions"),
                             QStringLiteral("Extensions manager will be implemented in a future version."));
}

void TarnelBrowser::show_developer_tools()
{
    if (QWebEngineView *view = current_web_view())
        show_developer_tools_for(view, this);
}

void TarnelBrowser::show_about()
{
    QMessageBox::about(this, QStringLiteral("About Tarnel Browser"), about_text());
}
