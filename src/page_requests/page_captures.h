#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QAction;
class QLineEdit;
class QTabWidget;
class QWebEnginePage;
class TabStrip;

// Shows which of a window's pages use the camera, microphone or screen: a
// sign on the page's tab (in view or not) and in the address bar for the
// page in view; a click on either stops the capture. A page counts as
// capturing from the moment the browser allowed it until the tracks its
// main frame was seen to hold have all ended, or its document is gone.
// Where no track could be counted (the capture runs in a frame), the sign
// stays until the page leaves, and stopping reloads the page.
class PageCaptures : public QObject
{
    Q_OBJECT

public:
    PageCaptures(QTabWidget *tabs, QObject *parent);

    void watch(QWebEnginePage *page);
    // The page was allowed to capture (`permission` names what).
    void allowed(QWebEnginePage *page, const QString &permission);
    void show_in(QLineEdit *address_bar);
    bool capturing(QWebEnginePage *page) const { return captures.contains(page); }
    void stop(QWebEnginePage *page);

private:
    struct Capture
    {
        QStringList what;
        bool counted = false;  // its tracks were seen in the main frame
    };

    void poll();
    void ended(QWebEnginePage *page);
    void show(QWebEnginePage *page);
    void show_current();
    QWebEnginePage *current_page() const;

    QTabWidget *const tabs;
    QPointer<QAction> address_sign;
    QHash<QWebEnginePage *, Capture> captures;
    QTimer poller;
};

// "Using your camera and screen: click to stop"
QString capture_sign_text(const QStringList &permissions);
