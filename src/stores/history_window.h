#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

// The History window: a search row, the list of visits, and the buttons
// "Clear History" and "Close". It only shows; the main window fills it.
class HistoryWindow : public QDialog
{
    Q_OBJECT

public:
    explicit HistoryWindow(QWidget *parent);

    QLineEdit *const search_field;
    QPushButton *const search_button;
    QListWidget *const list;
    QPushButton *const clear_button;
    QPushButton *const close_button;

signals:
    void searchRequested(const QString &text);
    void clearRequested();
};
