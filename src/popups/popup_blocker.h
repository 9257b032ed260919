#pragma once

#include <QHash>
#include <QObject>
#include <QUrl>

#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class QTabWidget;
class QWebEnginePage;
class QWebEngineView;
class SitePermissions;

// Pages open windows and tabs only in answer to the user's click or key (the
// engine's own blocker); sites the user always allows may open them at any
// time. When the current page had one blocked, the address bar shows a
// "Pop-up blocked" indicator whose menu opens it or always allows the site.
class PopupBlocker : public QObject
{
    Q_OBJECT

public:
    // `open` shows a blocked pop-up's address, for the page that wanted it,
    // as the user asked.
    PopupBlocker(SitePermissions &decisions, QLineEdit *address_bar, QTabWidget *tabs,
                 std::function<void(QWebEnginePage *, const QUrl &)> open);

    void watch(QWebEngineView *view);

    QAction *indicator() const { return shown; }
    // The indicator's menu for the current page, as a click shows it.
    QMenu *menu_for_current();

private:
    QWebEnginePage *current_page() const;
    void allow_by_decision(QWebEnginePage *page);
    void show_state();

    SitePermissions &decisions;
    QTabWidget *const tabs;
    const std::function<void(QWebEnginePage *, const QUrl &)> open;
    QAction *const shown;
    QHash<const QWebEnginePage *, QUrl> blocked;
};
