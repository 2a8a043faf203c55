#pragma once

#include <QString>

// Uploading and the camera need libcurl and GStreamer, which with their own dependencies take
// longer to load than the rest of the program. They live in modules of their own, opened on
// first use, so that a start to the tray neither maps nor relocates them.
#define QUILMA_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

namespace platform {

// The folder the modules are loaded from: the build's own when the program runs from its build
// folder, else the installed one beside the program's folder.
QString moduleFolder();

// Opens libquilma-<name>.so from the module folder once (it stays loaded) and returns the
// address of its entry `symbol`; null with the reason in `error` when either is missing.
void *moduleEntry(const char *name, const char *symbol, QString *error);

} // namespace platform
