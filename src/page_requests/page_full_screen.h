#pragma once

#include <QByteArray>
#include <QObject>
#include <QShortcut>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QTabWidget;
class QWebEngineFullScreenRequest;
class QWebEnginePage;

// A page's own full screen (a video's full-screen button): its view fills
// the screen alone, and the window comes back exactly as it was when the
// page leaves full screen, the user presses Escape or F11, or the tab is
// switched or closed.
class PageFullScreen : public QObject
{
    Q_OBJECT

public:
    PageFullScreen(QWidget *window, QTabWidget *tabs);

    void watch(QWebEnginePage *page);
    // Leaves a page's full screen; false when no page is in full screen.
    bool leave();
    bool active() const { return page != nullptr; }

private:
    void requested(QWebEnginePage *asking, QWebEngineFullScreenRequest request);
    void enter(QWebEnginePage *asking);
    void restore();
    void hide_all_but(QWidget *view);
    void show_note();

    QWidget *const window;
    QTabWidget *const tabs;
    QPointer<QWebEnginePage> page;
    Qt::WindowStates state_before;
    QByteArray geometry_before;
    std::vector<QPointer<QWidget>> hidden;
    std::vector<std::unique_ptr<QShortcut>> keys;
    QLabel *note = nullptr;
};
