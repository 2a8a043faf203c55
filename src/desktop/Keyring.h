#pragma once

// Secrets in the desktop's keyring (the Secret Service of GNOME, KWallet) through QtKeychain,
// under the service "quilma". The calls wait for the keyring's answer in a local event loop for
// at most keyringTimeoutMs; no answer, no keyring service or no application object count as
// no secret store. Secrets never reach a log or a message.

#include <QString>

namespace platform {

inline constexpr const char *KeyringService = "quilma";
inline constexpr int keyringTimeoutMs = 5000;

enum class KeyringStatus {
    Done,     // read, written or deleted
    NotFound, // the store answered, but holds no such entry
    NoStore,  // no keyring answered: none installed or running, locked and refused, too slow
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
