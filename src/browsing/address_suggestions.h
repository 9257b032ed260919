#pragma once

#include <QObject>

#include <functional>

class QLineEdit;
class QListWidget;
class SuggestionIndex;

// The address bar's suggestions: while the user types, a list under the bar
// shows up to eight matching bookmarks and history entries, then a row that
// searches for the typed text. Up and Down move through it, Return or a
// click opens the chosen row, Escape closes it and keeps the text; Tab or
// Right completes the address inline when the best match starts with what
// was typed, selecting the completed part.
class AddressSuggestions : public QObject
{
    Q_OBJECT

public:
    // `search_row` gives the last row's text for the typed text; `submit`
    // opens what the bar then holds, as Return does.
    AddressSuggestions(QLineEdit *bar, SuggestionIndex &index, std::function<QString(const QString &)> search_row,
                       std::function<void()> submit);
    ~AddressSuggestions() override;

    QListWidget *const list;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void typed(const QString &text);
    void open_row(int row);
    void move_selection(int step);
    bool complete_inline();
    void hide();

    QLineEdit *const bar;
    SuggestionIndex &index;
    const std::function<QString(const QString &)> search_row;
    const std::function<void()> submit;
};
