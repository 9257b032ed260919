#pragma once

#include <QHash>
#include <QObject>
#include <QUrl>

// How many requests the filter blocked for each page, by the page's address
// (the address the engine names as a request's first party): a page's count
// starts again when its own address is loaded.
class BlockCounts : public QObject
{
    Q_OBJECT

public:
    // Lives on the GUI thread, where the request interceptor runs.
    static BlockCounts &instance();

    void page_loading(const QUrl &page);
    void blocked_for(const QUrl &page);
    int blocked_on(const QUrl &page) const { return counts_.value(key(page)); }

signals:
    void counted(const QUrl &page);

private:
    BlockCounts() = default;
    static QUrl key(const QUrl &page);

    QHash<QUrl, int> counts_;
};
