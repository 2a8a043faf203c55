#pragma once

// Problems with the settings store (damaged and set aside, cannot be read or written) are
// written to stderr, which a program started from the desktop menu shows to nobody; they
// are also handed on here, so that the user is told once per problem.

#include <QString>

#include <functional>

namespace platform {

using StoreProblemListener = std::function<void(const QString &message)>;

// Called by the store, from any thread, with the German text of a problem. Each text
// reaches the listener once per run; texts that come before a listener is set wait for it.
void tellStoreProblem(const QString &message);
// Sets (or with an empty function removes) the listener and hands it the waiting texts.
void setStoreProblemListener(StoreProblemListener listener);

} // namespace platform
