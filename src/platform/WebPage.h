#pragma once

#include <QString>

namespace platform {

// Opens a web address in the user's browser. Only http and https addresses are opened; false
// for anything else or when no browser takes it.
bool openWebPage(const QString &address);

} // namespace platform
