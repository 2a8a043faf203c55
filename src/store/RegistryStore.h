#pragma once

// The two stores as files: where they are, read once per change, damaged ones set aside,
// the user's changed under its lock. Failures are told on stderr.

#include "RegistryHive.h"

#include <functional>
#include <memory>

namespace platform::registry {

// The store of a hive as it is now; an empty one when it cannot be read, with one line on stderr.
std::shared_ptr<const Hive> loadForReading(HKEY hive);
// Reads the user store under its lock, lets `change` edit a copy, and writes it back when
// `change` reports a difference. A store that cannot be written is left as it is and
// the failure is told on stderr.
Status modifyUserStore(const std::function<Status(Hive &, bool &changed)> &change);

} // namespace platform::registry
