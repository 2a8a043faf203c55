/*
 * Encodes a QImage as PNG into memory with QImageWriter writing through a QBuffer; writePngFile
 * saves those bytes with writeFileAtomically only after encoding succeeded.
 */
#include "PngFile.h"

#include "AtomicFile.h"

#include <QBuffer>
#include <QImageWriter>

namespace platform {

bool encodePng(const QImage &picture, QByteArray &png, QString *error) {
    png.clear();
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // An opaque picture has no use for an alpha channel: RGB keeps the file small.
    const QImage opaque =
        picture.hasAlphaChannel() ? picture : picture.convertToFormat(QImage::Format_RGB888);
    // A null picture is reported as "kein Bild", anything else with the writer's own error text.
    if (picture.isNull() || !writer.write(opaque)) {
        if (error)
            *error = QStringLiteral("PNG: %1").arg(picture.isNull() ? QStringLiteral("kein Bild")
                                                                    : writer.errorString());
        return false;
    }
    return true;
}

bool writePngFile(const QImage &picture, const QString &path, QString *error) {
    QByteArray png;
    return encodePng(picture, png, error) && writeFileAtomically(path, png, error);
}

} // namespace platform
