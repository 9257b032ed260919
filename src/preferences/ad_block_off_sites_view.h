#pragma once

#include <QWidget>

class QListWidget;
class QPushButton;

// The sites where the user turned ad blocking off, each of which "Remove"
// turns it on again for at once.
class AdBlockOffSitesView : public QWidget
{
    Q_OBJECT

public:
    explicit AdBlockOffSitesView(QWidget *parent = nullptr);

    QListWidget *const sites;
    QPushButton *const remove_button;

private:
    void refresh();
};
