#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {

// Encodes the picture as a lossless PNG of its physical pixels. False with the reason in
// `error` on failure.
bool encodePng(const QImage &picture, QByteArray &png, QString *error = nullptr);

// Encodes and writes atomically: a failed save leaves an existing file as it was.
bool writePngFile(const QImage &picture, const QString &path, QString *error = nullptr);

} // namespace platform
