#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Writes `bytes` to a new file beside `path` and renames it over `path` only once every
// byte has reached the disk: a full disk or a failed write leaves an existing file whole
// and removes the new one. A symbolic link is followed, and an existing file's
// permissions are kept. 0, or the errno of the step that failed (ENOSPC for a full disk).
int replaceFileAtomically(const QString &path, const QByteArray &bytes);

// The same, with a German message naming the file when it fails.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace platform
