#pragma once

// The store's files on disk. Each function that can fail gives 0 or the errno of the failure.

#include <QByteArray>
#include <QString>

namespace platform::registry {

QByteArray native(const QString &path);
// The store file in `folder`; empty when `folder` is.
QString storeFileIn(const QString &folder);

// Creates the folder and its missing parents, private to the user.
int makeFolder(const QString &folder);
// The new content goes to a temporary file in the same folder, reaches the disk, and
// replaces the store in one rename.
int replaceFile(const QString &folder, const QString &file, const QByteArray &bytes);
// Renames the damaged store to a name of its own, never over an existing file.
int setAside(const QString &file, QString &aside);
// The text of a store file; a file above the size limit is not read. While
// the file holds `known`, the text parsed last, it is compared and not copied: `same` tells
// that it held exactly that, and `bytes` is then left empty.
int readStoreText(const QString &file, const QByteArray &known, QByteArray &bytes, bool &same,
                  bool &tooLarge);

} // namespace platform::registry
