#pragma once

#include "compat/download_item.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWebEnginePage;
class QWebEngineProfile;
class QWidget;

// Hands each download of one profile to exactly one window: the one whose
// page asked for it, else the active window, else the newest window. Closed
// windows drop out by themselves. It lives as long as its profile.
class DownloadRouter : public QObject
{
    Q_OBJECT

public:
    struct Taker
    {
        QPointer<QWidget> window;
        std::function<bool(QWebEnginePage *)> shows_page;
        std::function<void(DownloadItem *)> take;
    };

    static DownloadRouter *of(QWebEngineProfile *profile);
    void add_taker(Taker taker);

private:
    explicit DownloadRouter(QWebEngineProfile *profile);
    void route(DownloadItem *item);

    QList<Taker> takers;
};
