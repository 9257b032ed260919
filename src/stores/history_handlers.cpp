// The main window's history operations.
#include "app/tarnel_browser.h"

#include "stores/enhanced_history_manager.h"
#include "stores/history_recorder.h"
#include "stores/history_texts.h"
#include "stores/history_window.h"
#include "stores/suggestion_index.h"

#include <QDateTime>
#include <QListWidget>
#include <QMessageBox>
#include <QStatusBar>

namespace {

// Fills the list from rows, or says why there are none to show.
template <typename Row>
void show_rows(QListWidget *list, const std::optional<std::vector<Row>> &rows,
               QString (*item_text)(const Row &), const EnhancedHistoryManager &manager)
{
    list->clear();
    if (!rows) {
        list->addItem(history_unavailable_text(manager.last_error()));
        return;
    }
    for (const Row &row : *rows)
        list->addItem(item_text(row));
}

}  // namespace

void TarnelBrowser::show_history()
{
    HistoryWindow window(this);
    connect(&window, &HistoryWindow::searchRequested, this,
            [this, &window](const QString &text) { search_history(text, window.list); });
    connect(&window, &HistoryWindow::clearRequested, this, [this, &window] { clear_history_dialog(&window); });
    show_rows(window.list, history_manager->get_history(100), &visit_item_text, *history_manager);
    window.exec();
}

void TarnelBrowser::clear_history()
{
    show_history();
}

void TarnelBrowser::search_history(const QString &text, QListWidget *list)
{
    show_rows(list, history_manager->search_history(text), &match_item_text, *history_manager);
}

void TarnelBrowser::clear_history_dialog(QDialog *history_window)
{
    const auto answer = QMessageBox::question(this, QStringLiteral("Clear History"),
                                              QStringLiteral("Are you sure you want to clear your browsing history?"),
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // Visits still on their way to the file must not land after the clearing.
    HistoryRecorder::instance().flush();
    if (!history_manager->clear_history()) {
        QMessageBox::warning(this, QStringLiteral("Clear History"),
                             history_unavailable_text(history_manager->last_error()));
        return;
    }
    shared_suggestions().forget_visits();
    history_window->accept();
    QMessageBox::information(this, QStringLiteral("Success"), QStringLiteral("Browsing history cleared!"));
}

// The file is written on the recorder's thread; a page load never waits on it.
void TarnelBrowser::record_visit(const QString &url, const QString &title)
{
    HistoryRecorder::instance().record(url, title);
    shared_suggestions().add_visit(url, title, QDateTime::currentDateTimeUtc());
}

// What the window's own look at the file found when it opened.
QString TarnelBrowser::history_state_text()
{
    switch (history_manager->last_problem()) {
    case EnhancedHistoryManager::Problem::read_only:
        if (history_manager->is_readable())
            return history_read_only_text();
        break;
    case EnhancedHistoryManager::Problem::busy:
        return history_locked_text(history_manager->last_error());
    default:
        break;
    }
    return history_unavailable_text(history_manager->last_error());
}

// Once per window: a history that does not work must not nag at every page.
void TarnelBrowser::report_history_problem(const QString &text)
{
    if (history_problem_reported)
        return;
    history_problem_reported = true;
    status_bar->showMessage(text);
}

// A lock that has ended is no longer news; a later one is told again.
void TarnelBrowser::history_saved_again()
{
    if (!is_history_locked_text(status_bar->currentMessage()))
        return;
    status_bar->clearMessage();
    history_problem_reported = false;
}
