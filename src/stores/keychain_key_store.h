#pragma once

#include "stores/key_store.h"

#include <QString>

#include <chrono>

// The key in the desktop's Secret Service keyring, through QtKeychain, with
// its plain-text fallback off: when no keyring answers, nothing is kept.
// A keyring that says it has no key is asked whether it is locked, since a
// locked one answers so too. No call waits longer than `patience` (an unlock
// prompt nobody answers); the event loop runs meanwhile.
class KeychainKeyStore : public KeyStore
{
public:
    explicit KeychainKeyStore(std::chrono::milliseconds patience = std::chrono::seconds(60));
    // Another of the browser's secrets, under a name of its own.
    KeychainKeyStore(QString entry, std::chrono::milliseconds patience);

    Read read_key() override;
    bool write_key(const QByteArray &key, QString *error) override;
    bool remove_key(QString *error);

private:
    const QString entry;
    const std::chrono::milliseconds patience;
};
