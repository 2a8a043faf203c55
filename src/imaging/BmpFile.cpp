#include "BmpFile.h"

#include "BmpData.h"
#include "cDIBSection.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>
#include <stdexcept>

namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;

bool fail(QString *error, const QString &why) {
    if (error)
        *error = why;
    return false;
}

void putU32(QByteArray &out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

void putU16(QByteArray &out, std::uint16_t v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

} // namespace

bool readBmpFile(const QString &path, cDIBSection &picture, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    const QByteArray data = file.readAll();
<<<<<<< HEAD
    platform::BmpPixels bmp;
    if (!platform::parseBmp24(data, path, bmp, error))
        return false;
=======
    const char *p = data.constData();
    if (data.size() < kFileHeaderBytes + kInfoHeaderBytes || p[0] != 'B' || p[1] != 'M' ||
        readU32(p + 14) < std::uint32_t(kInfoHeaderBytes))
        return fail(error, QStringLiteral("%1 is not a bitmap file").arg(path));
    const std::uint32_t offset = readU32(p + 10);
    // Pixels start behind both headers; an offset inside them would read headers as pixels.
    if (std::int64_t(offset) < std::int64_t(kFileHeaderBytes) + readU32(p + 14))
        return fail(error, QStringLiteral("%1: the pixels start inside the headers").arg(path));
    const std::int32_t width = std::int32_t(readU32(p + 18));
    const std::int32_t height = std::int32_t(readU32(p + 22));
    if (readU16(p + 26) != 1 || readU16(p + 28) != 24 || readU32(p + 30) != 0)
        return fail(error,
                    QStringLiteral("%1: only 24-bit uncompressed bitmaps are read").arg(path));
    if (width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min())
        return fail(error, QStringLiteral("%1 has no pixels").arg(path));
    const std::int32_t lines = std::abs(height);
>>>>>>> main
    try {
        if (!picture.Create(bmp.width, bmp.height))
            return fail(error, QStringLiteral("%1: no memory for the picture").arg(path));
    } catch (const std::overflow_error &) {
        return fail(error, QStringLiteral("%1: the picture is too large").arg(path));
    }
    const platform::PixelView lines = picture.view();
    for (int row = 0; row < bmp.height; ++row)
        std::memcpy(lines.row(row), bmp.topLine + row * bmp.lineStep, std::size_t(bmp.stride));
    return true;
}

bool writeBmpFile(const QString &path, const cDIBSection &picture, QString *error) {
    if (!picture.DIBSectionBitsPtr())
        return fail(error, QStringLiteral("no picture to write to %1").arg(path));
    const BITMAPINFOHEADER &h = picture.header();
    QByteArray out;
    out.reserve(kFileHeaderBytes + kInfoHeaderBytes);
    out.append("BM", 2);
    putU32(out, kFileHeaderBytes + kInfoHeaderBytes + h.biSizeImage);
    putU32(out, 0); // two reserved words
    putU32(out, kFileHeaderBytes + kInfoHeaderBytes);
    putU32(out, kInfoHeaderBytes);
    putU32(out, std::uint32_t(h.biWidth));
    putU32(out, std::uint32_t(h.biHeight));
    putU16(out, h.biPlanes);
    putU16(out, h.biBitCount);
    putU32(out, h.biCompression);
    putU32(out, h.biSizeImage);
    putU32(out, std::uint32_t(h.biXPelsPerMeter));
    putU32(out, std::uint32_t(h.biYPelsPerMeter));
    putU32(out, h.biClrUsed);
    putU32(out, h.biClrImportant);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() ||
        file.write(reinterpret_cast<const char *>(picture.DIBSectionBitsPtr()), h.biSizeImage) !=
            qint64(h.biSizeImage) ||
        !file.commit())
        return fail(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return true;
}
