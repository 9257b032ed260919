/*
 * Chooses the entry for Back or Forward on a plain list of addresses, then sends the view's
 * history there.
 */
#include "browsing/history_steps.h"

#include "browsing/error_page.h"

#include <QWebEngineHistory>
#include <QWebEngineView>

bool is_fallen_back_attempt(const QList<QUrl> &entries, int index)
{
    // An index outside the list gives false, which also ends the loop in history_step at either
    // end.
    if (index < 0 || index + 1 >= entries.size() || entries[index].scheme() != QLatin1String("https"))
        return false;
    QUrl plain = entries[index];
    plain.setScheme(QStringLiteral("http"));
    return entries[index + 1] == plain;
}

int history_step(const QList<QUrl> &entries, int current, int direction)
{
    int target = current + direction;
    // With a page at 0, a failed secure attempt at 1 and its plain address at 2, Back from 2
    // passes over 1 and returns 0.
    while (is_fallen_back_attempt(entries, target))
        target += direction;
    return target >= 0 && target < entries.size() ? target : -1;
}

void step_through_history(QWebEngineView *view, int direction)
{
    QWebEngineHistory *history = view->history();
    QList<QUrl> entries;
    for (const QWebEngineHistoryItem &item : history->items())
        entries << item.url();
    int from = history->currentItemIndex();
    const QUrl failed = failed_url_shown(view);
    // The entry before the current one is then the failed address itself, so Back counts from
    // there: from 3 it starts at 2 and tries 1.
    if (direction < 0 && !failed.isEmpty() && from >= 1 && entries[from - 1] == failed)
        --from;
    const int target = history_step(entries, from, direction);
    if (target >= 0)
        history->goToItem(history->itemAt(target));
}
