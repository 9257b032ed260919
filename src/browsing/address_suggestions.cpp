/*
 * Fills a pop-up list under the address bar and turns the bar's keys into actions on it. Each user
 * edit rebuilds the list, while an event filter on the bar sees keys and focus changes before the
 * bar does. Every row carries its address as item data, apart from the text it shows. Opening a
 * row writes that address into the bar and then calls submit, so both ways of choosing end in the
 * same path.
 */
#include "browsing/address_suggestions.h"

#include "stores/suggestion_index.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

namespace {

constexpr int address_role = Qt::UserRole;

}  // namespace

AddressSuggestions::AddressSuggestions(QLineEdit *bar, SuggestionIndex &index,
                                       std::function<QString(const QString &)> search_row,
                                       std::function<void()> submit)
    : QObject(bar)
    , list(new QListWidget)
    , bar(bar)
    , index(index)
    , search_row(std::move(search_row))
    , submit(std::move(submit))
{
    // A window of its own that never takes the focus: the keys stay in the bar.
    list->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    list->setAttribute(Qt::WA_ShowWithoutActivating);
    list->setFocusPolicy(Qt::NoFocus);
    list->setObjectName(QStringLiteral("AddressSuggestions"));
    // textEdited is emitted for the user's edits and not for setText, so opening a row or
    // completing inline does not refill the list.
    connect(bar, &QLineEdit::textEdited, this, &AddressSuggestions::typed);
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { open_row(list->row(item)); });
    bar->installEventFilter(this);
}

AddressSuggestions::~AddressSuggestions()
{
    // The list has no parent widget, so nothing else deletes it along with the bar.
    delete list;
}

void AddressSuggestions::typed(const QString &text)
{
    // Clearing also drops the current row, so Return submits the typed text until an arrow key
    // picks a row.
    list->clear();
    if (text.trimmed().isEmpty()) {
        hide();
        return;
    }
    for (const SuggestionEntry &entry : index.query(text, QDateTime::currentDateTimeUtc())) {
        auto *item = new QListWidgetItem(entry.title.isEmpty() ? entry.url : entry.title + QStringLiteral(" — ") + entry.url);
        item->setData(address_role, entry.url);
        list->addItem(item);
    }
    auto *search = new QListWidgetItem(search_row(text));
    search->setData(address_role, text);
    list->addItem(search);

    // The list is a window of its own: it takes its window's theme.
    if (list->styleSheet() != bar->window()->styleSheet())
        list->setStyleSheet(bar->window()->styleSheet());
    const int rows = list->count();
    // The search row is always there, so row 0 exists to measure. The style is set first because
    // it can change the row height.
    list->setFixedSize(bar->width(), list->sizeHintForRow(0) * rows + 2 * list->frameWidth());
    list->move(bar->mapToGlobal(QPoint(0, bar->height())));
    list->show();
}

void AddressSuggestions::open_row(int row)
{
    const QString address = list->item(row)->data(address_role).toString();
    hide();
    bar->setText(address);
    submit();
}

void AddressSuggestions::move_selection(int step)
{
    const int rows = list->count();
    const int current = list->currentRow();
    // With four rows, Down from 3 gives (3 + 1 + 4) % 4 = 0 and Up from 0 gives (0 - 1 + 4) % 4 =
    // 3; adding rows keeps the sum from going negative. With no row chosen, Down starts at the
    // first and Up at the last.
    list->setCurrentRow(current < 0 ? (step > 0 ? 0 : rows - 1) : (current + step + rows) % rows);
}

bool AddressSuggestions::complete_inline()
{
    const QString text = bar->text();
    // Returning false leaves the key its usual work, such as Right moving the cursor within the
    // text.
    if (bar->hasSelectedText() || bar->cursorPosition() != text.size())
        return false;
    const std::optional<QString> completed = index.inline_completion(text, QDateTime::currentDateTimeUtc());
    if (!completed)
        return false;
    bar->setText(*completed);
    // For "exa" completed to "example.com" this selects 8 characters from position 3, so the next
    // typed character replaces them.
    bar->setSelection(text.size(), completed->size() - text.size());
    return true;
}

void AddressSuggestions::hide()
{
    list->hide();
    list->setCurrentRow(-1);
}

bool AddressSuggestions::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != bar)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        hide();
        return false;
    }
    const bool shown = list->isVisible();
    // Escape closes the list before the bar's own Escape gives up the text.
    if (event->type() == QEvent::ShortcutOverride && shown
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Accepting the override makes Qt send Escape on as a key press instead of a shortcut; the
        // switch below then closes the list.
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (!shown)
            return false;
        move_selection(static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down ? 1 : -1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (shown && list->currentRow() >= 0) {
            open_row(list->currentRow());
            return true;
        }
        hide();
        return false;
    case Qt::Key_Escape:
        if (!shown)
            return false;
        hide();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Right:
        return complete_inline();
    default:
        return false;
    }
}
