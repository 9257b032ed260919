#pragma once

#include <QHash>
#include <QPointer>
#include <QToolButton>

class QAction;
class QMenu;
class QTabWidget;
class QWebEnginePage;
class QWebEngineView;

// Beside the address bar: how many requests and elements the filter lists
// blocked on the current page, and a menu whose "Block Ads on This Site"
// turns blocking off (and on again) for the page's site.
class BlockingShield : public QToolButton
{
    Q_OBJECT

public:
    BlockingShield(QTabWidget *tabs, QWidget *parent);

    void watch(QWebEngineView *view);

private:
    QWebEnginePage *current_page() const;
    void show_state();
    void update_menu();
    void set_blocking(bool block);

    // The window ends its tabs before its tool bar.
    QPointer<QTabWidget> tabs;
    QMenu *const shield_menu;
    QAction *const summary;
    QAction *const toggle;
    QHash<QWebEnginePage *, int> hidden;  // elements hidden on each page, once counted
};

// "3 requests and 1 element blocked on this page".
QString blocked_text(int requests, int elements);
