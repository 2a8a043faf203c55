#pragma once

// Secrets in the desktop's keyring (the Secret Service of GNOME, KWallet) through QtKeychain,
// under the service "quilma". The calls wait for the keyring's answer in a local event loop for
// at most keyringTimeoutMs. Secrets never reach a log or a message.

#include <QString>

namespace platform {

inline constexpr const char *KeyringService = "quilma";
inline constexpr int keyringTimeoutMs = 5000;

enum class KeyringStatus {
    Done,     // read, written or deleted
    NotFound, // the store answered, but holds no such entry
    NoStore,  // no keyring on this desktop (or no application object to wait in)
    Failed,   // a keyring is there but did not do it: refused, left locked, too slow
};

struct KeyringSecret {
    KeyringStatus status = KeyringStatus::NoStore;
    QString secret; // only with Done
};

KeyringSecret readKeyringSecret(const QString &key);
// NotFound is never the answer: an entry is created or replaced.
KeyringStatus writeKeyringSecret(const QString &key, const QString &secret);
KeyringStatus deleteKeyringSecret(const QString &key);
// Whether a keyring answers: a read of `key` that gives a secret or finds none.
bool keyringAvailable(const QString &key);

} // namespace platform
