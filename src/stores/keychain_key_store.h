#pragma once

#include "stores/key_store.h"

// The key in the desktop's Secret Service keyring, through QtKeychain, with
// its plain-text fallback off: when no keyring answers, nothing is kept.
class KeychainKeyStore : public KeyStore
{
public:
    Read read_key() override;
    bool write_key(const QByteArray &key, QString *error) override;
};
