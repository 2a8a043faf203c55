#pragma once

#include <QString>

namespace platform {

// The program's folder for temporary files, $XDG_CACHE_HOME/quilma (default ~/.cache/quilma),
// created if needed. It must be a real folder of the user that nobody else may write into, so
// another user cannot swap the files the program writes and reads back. Empty on failure, with
// the reason in `error`.
QString privateCacheFolder(QString *error = nullptr);

} // namespace platform
