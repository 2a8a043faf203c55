#pragma once

#include <QString>

class cDIBSection;

// 24-bit uncompressed bitmap files: a 14-byte file header, the 40-byte bitmap header and
// the scan lines, which are laid out as the buffer holds them.

// Reads such a file, its lines stored bottom-up or top-down, into `picture`. On failure
// returns false with the reason in `error`.
bool readBmpFile(const QString &path, cDIBSection &picture, QString *error = nullptr);

// Writes the picture bottom-up, scan lines as they are in memory.
bool writeBmpFile(const QString &path, const cDIBSection &picture, QString *error = nullptr);
