#pragma once

#include <QString>

#include <optional>

// Whether the Secret Service's default collection (the keyring where the
// password store's key lives) is locked; nothing, with the reason, when the
// service cannot be asked.
std::optional<bool> default_keyring_locked(QString *problem);
