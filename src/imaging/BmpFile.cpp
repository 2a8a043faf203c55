#include "BmpFile.h"

#include "cDIBSection.h"

#include <QFile>
#include <QSaveFile>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;

bool fail(QString *error, const QString &why) {
    if (error)
        *error = why;
    return false;
}

std::uint32_t readU32(const char *p) {
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}

std::uint16_t readU16(const char *p) {
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return std::uint16_t(b[0] | b[1] << 8);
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
    try {
        if (!picture.Create(width, lines))
            return fail(error, QStringLiteral("%1: no memory for the picture").arg(path));
    } catch (const std::overflow_error &) {
        return fail(error, QStringLiteral("%1: the picture is too large").arg(path));
    }
    const std::int64_t stride = picture.BytesPerScanLine();
    if (std::int64_t(offset) + stride * lines > data.size()) {
        picture.ClearUp();
        return fail(error, QStringLiteral("%1 is cut short").arg(path));
    }
    for (std::int32_t row = 0; row < lines; ++row) {
        const std::int32_t line = height > 0 ? row : lines - 1 - row;
        std::memcpy(picture.DIBSectionBitsPtr() + line * stride, p + offset + row * stride,
                    std::size_t(stride));
    }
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
