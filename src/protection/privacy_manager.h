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
};
