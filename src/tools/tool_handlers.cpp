// The main window's page tools: reading mode, the assistant, the monitor.
#include "app/tarnel_browser.h"

#include "app/number_text.h"
#include "tools/ai_assistant.h"
#include "tools/ai_assistant_dialog.h"
#include "tools/performance_monitor.h"
#include "tools/reading_mode_web_view.h"

#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QTextEdit>
#include <QWebEnginePage>

// Swaps the current tab's view for a reading view at the same index, or back again if it already
// is one.
void TarnelBrowser::toggle_reading_mode()
{
    QWebEngineView *view = current_web_view();
    if (!view)
        return;
    if (auto *reading = qobject_cast<ReadingModeWebView *>(view)) {
        leave_reading_mode(reading);
        return;
    }
    auto *reading_view = new ReadingModeWebView(view->url().toString(), view->page()->profile());
    // The tab follows the article's title, as it followed the page's.
    connect(reading_view, &QWebEngineView::titleChanged, this,
            [this, reading_view](const QString &title) { update_title(reading_view, title); });
    // The index is kept because removing the tab shifts the others. The removal does not delete
    // the view, so it can be handed to the reading view, which hides and discards it.
    const int index = tab_widget->currentIndex();
    tab_widget->removeTab(index);
    reading_view->keep_replaced_view(view);
    tab_widget->insertTab(index, reading_view, QStringLiteral("Reading Mode"));
    tab_widget->setCurrentIndex(index);
    reading_view->extract_readable_content();
}

void TarnelBrowser::leave_reading_mode(ReadingModeWebView *reading_view)
{
    // Taking the original back has to come before the reading view is deleted, or it would be
    // deleted along with it as its child.
    QWebEngineView *original = reading_view->take_replaced_view();
    if (!original)
        return;
    const int index = tab_widget->indexOf(reading_view);
    tab_widget->removeTab(index);
    // Removing a tab leaves its widget alive, so the reading view has to be deleted separately.
    reading_view->deleteLater();
    // A newly inserted tab knows nothing of the old one, so title and icon are set again from the
    // view.
    tab_widget->insertTab(index, original, original->title());
    tab_widget->setTabIcon(index, original->icon());
    tab_widget->setCurrentIndex(index);
}

void TarnelBrowser::open_ai_assistant()
{
    QWebEngineView *view = current_web_view();
    if (!view)
        return;
    // The page's HTML arrives later through a callback, and this window may be closed by then.
    QPointer<TarnelBrowser> self(this);
    view->page()->toHtml([self](const QString &html) {
        if (self)
            self->show_ai_dialog(html);
    });
}

void TarnelBrowser::show_ai_dialog(const QString &html)
{
    AIAssistantDialog dialog(ai_assistant->summarize_page(html), this);
    connect(&dialog, &AIAssistantDialog::askRequested, this,
            [this, &dialog, html](const QString &question) { ask_ai_question(question, html, dialog.answer_box); });
    // exec returns only when the dialog is closed, so the reference to it in the lambda stays
    // valid, and the connection ends with the dialog.
    dialog.exec();
}

void TarnelBrowser::ask_ai_question(const QString &question, const QString &context, QTextEdit *answer_box)
{
    // An empty question leaves the previous answer standing.
    if (!question.isEmpty())
        answer_box->setPlainText(ai_assistant->answer_question(question, context));
}

void TarnelBrowser::sample_while_seen()
{
    // Sampling stops while the window is hidden or minimized; without a monitor there is nothing
    // to pause.
    if (performance_monitor)
        performance_monitor->set_paused(!isVisible() || isMinimized());
}

void TarnelBrowser::update_cpu_usage(double usage)
{
    cpu_label->setText(QStringLiteral("CPU: %1%").arg(shortest_number_text(usage)));
}

void TarnelBrowser::update_memory_usage(double usage)
{
    memory_label->setText(QStringLiteral("Memory: %1%").arg(shortest_number_text(usage)));
}
