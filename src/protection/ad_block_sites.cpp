/*
 * Answers whether ads are blocked for a host, and records the user's choices. The saved choices
 * are read once into a set, and each later change goes to both the set and the store. Private
 * windows have two sets of their own, laid over the saved one and never written to the store.
 */
#include "protection/ad_block_sites.h"

#include "settings/settings_stores.h"

#include <algorithm>

namespace {

const QString group = QStringLiteral("ad_block_off");

}  // namespace

AdBlockSites &AdBlockSites::instance()
{
    // Never deleted, so it stays usable until the process ends.
    static AdBlockSites *sites = new AdBlockSites;
    return *sites;
}

AdBlockSites::AdBlockSites()
{
    const auto settings = stores::open(stores::settings);
    settings->beginGroup(group);
    for (const QString &host : settings->childKeys()) {
        if (settings->value(host).toBool())
            saved_off_.insert(host);
    }
}

bool AdBlockSites::blocks_on(const QString &host, bool private_window) const
{
    if (host.isEmpty())
        return true;
    // A private choice wins over the saved one: a host saved as off but turned on privately is
    // blocked in private windows only.
    if (private_window && (private_off_.contains(host) || private_on_.contains(host)))
        return private_on_.contains(host);
    return !saved_off_.contains(host);
}

void AdBlockSites::set_blocking(const QString &host, bool block, bool private_window)
{
    // A choice that changes nothing is dropped, without a write or a signal.
    if (host.isEmpty() || blocks_on(host, private_window) == block)
        return;
    // Adding to one set and removing from the other keeps a host out of both at once.
    if (private_window) {
        (block ? private_on_ : private_off_).insert(host);
        (block ? private_off_ : private_on_).remove(host);
    } else {
        const auto settings = stores::open(stores::settings);
        settings->beginGroup(group);
        if (block) {
            saved_off_.remove(host);
            settings->remove(host);
        } else {
            saved_off_.insert(host);
            settings->setValue(host, true);
        }
    }
    // Sent after the sets are updated, so a listener that asks blocks_on() gets the new answer.
    emit changed(host);
}

QStringList AdBlockSites::sites_off() const
{
    QStringList sites(saved_off_.begin(), saved_off_.end());
    std::sort(sites.begin(), sites.end());
    return sites;
}
