#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

// A bar above the pages of a first start: another browser's bookmarks and
// history can come over. Gone for good once the user imports or dismisses it.
class ImportOffer : public QFrame
{
    Q_OBJECT

public:
    // The bar for a window of a start with empty stores when another browser's
    // profile is found and the offer was never dismissed; null otherwise.
    static ImportOffer *for_first_start(bool stores_empty, QWidget *parent);

    QLabel *const text;
    QPushButton *const import_button;
    QPushButton *const dismiss_button;

signals:
    void importRequested();

private:
    ImportOffer(const QString &browser, QWidget *parent);
    void close_for_good();
};
