#pragma once

#include <QUrl>
#include <QWebEnginePage>

// A tab's page. It remembers the address of the last navigation of its main
// frame, which tells a failed load apart from loads that only ended: a
// navigation that became a download, or a load cut short by a newer one.
class BrowserPage : public QWebEnginePage
{
    Q_OBJECT

public:
    BrowserPage(QWebEngineProfile *profile, QObject *parent);

    // Whether a load that just ended in failure failed at the address last
    // asked for. A download leaves the page where it was, and a load cut
    // short leaves it at an older address: neither is a failure to show.
    bool failed_where_asked() const;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool is_main_frame) override;

private:
    QUrl asked_for;
};
