#pragma once

#include "DeviceContext.h"

#include <QByteArray>
#include <QString>

namespace platform {

// The quality the program writes its pictures at unless the user chose another.
constexpr int JpegQuality = 100;

// Encodes the pixels as a baseline JPEG with full colour resolution (4:4:4) and no
// metadata beyond the JFIF header. False with the reason in `error` on failure.
bool encodeJpeg(const PixelView &pixels, int quality, QByteArray &jpeg, QString *error = nullptr);

// Encodes and writes in one go, atomically (see AtomicFile.h).
bool writeJpegFile(const PixelView &pixels, const QString &path, int quality,
                   QString *error = nullptr);

// Converts a 24-bit uncompressed bitmap file into a JPEG file. A malformed bitmap is
// refused with the reason; it is never read beyond its end.
bool BmpToJpeg(const QString &bmpPath, const QString &jpegPath, int quality,
               QString *error = nullptr);

} // namespace platform
