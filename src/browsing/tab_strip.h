#pragma once

#include <QTabWidget>

// The window's tab strip. Each tab's close button is the browser's own, with
// an icon that shows in every theme, and asks to close the tab it sits on.
class TabStrip : public QTabWidget
{
    Q_OBJECT

public:
    explicit TabStrip(QWidget *parent = nullptr);

protected:
    void tabInserted(int index) override;

private:
    int index_of_close_button(const QObject *button) const;
};
