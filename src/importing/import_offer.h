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
    // The bar, hidden until a look off the GUI thread (the stores can be
    // large or held by another process) has found empty stores and another
    // browser's profile; it ends itself when it has not. Null when the offer
    // was dismissed before.
    static ImportOffer *for_first_start(const QString &history_path, QWidget *parent);

    QLabel *const text;
    QPushButton *const import_button;
    QPushButton *const dismiss_button;

signals:
    void importRequested();

private:
    explicit ImportOffer(QWidget *parent);
    void look(const QString &history_path);
    // Shows the offer for `browser`, or ends the bar when there is none.
    void decide(const QString &browser);
    void close_for_good();
};
