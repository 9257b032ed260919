#pragma once

#include <QObject>

class QWebEngineProfile;

class PrivacyManager : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // With `enabled`, a new off-the-record profile that the caller owns: its
    // cookies, cache and site storage live in memory only and end with it.
    // Otherwise the process-wide default profile, which nobody may delete.
    QWebEngineProfile *set_private_mode(bool enabled);

    // Clears the ordinary browsing data: the visit history (visit counts of
    // frequent sites stay), then the default profile's cookies and HTTP cache.
    // The engine clears the last two in the background. False, with the
    // reason, when the history could not be cleared.
    bool clear_browsing_data(bool clear_history = true, bool clear_cookies = true, bool clear_cache = true,
                             QString *problem = nullptr);
};
