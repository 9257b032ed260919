#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

// The sites (hosts) on whose pages the user turned ad blocking off: neither
// their requests nor their elements are blocked by the filter lists. Kept in
// the Settings store, one key per host in the group "ad_block_off"; what a
// private window turns off or on lasts only while the browser runs.
class AdBlockSites : public QObject
{
    Q_OBJECT

public:
    // Lives on the GUI thread, where the request interceptor asks too.
    static AdBlockSites &instance();

    bool blocks_on(const QString &host, bool private_window) const;
    void set_blocking(const QString &host, bool block, bool private_window);
    // The saved sites where blocking is off, sorted.
    QStringList sites_off() const;

signals:
    void changed(const QString &host);

private:
    AdBlockSites();

    QSet<QString> saved_off_;
    // A private window's choices, over the saved ones.
    QSet<QString> private_off_;
    QSet<QString> private_on_;
};
