/*
 * Moves 24-bit bitmaps between files and a cDIBSection. Reading parses the whole file with
 * parseBmp24 and copies each scan line into the picture's rows. Writing builds both headers from
 * the picture's own BITMAPINFOHEADER, then saves them and the pixel buffer through one QSaveFile.
 */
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

// Stores the reason only when the caller asked for one, and returns false, so each failure is a
// single return.
bool fail(QString *error, const QString &why) {
    if (error)
        *error = why;
    return false;
}

// Low byte first, as bitmap headers store numbers: 54 is written as 36 00 00 00.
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
    platform::BmpPixels bmp;
    if (!platform::parseBmp24(data, path, bmp, error))
        return false;
    // Create throws overflow_error for sizes it cannot hold and returns false when memory runs
    // out; both become messages.
    try {
        if (!picture.Create(bmp.width, bmp.height))
            return fail(error, QStringLiteral("%1: no memory for the picture").arg(path));
    } catch (const std::overflow_error &) {
        return fail(error, QStringLiteral("%1: the picture is too large").arg(path));
    }
    const platform::PixelView lines = picture.view();
    // topLine and lineStep walk the file's lines from the top, whichever way they are stored. Each
    // row copies stride bytes.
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
    // The file size is both headers plus biSizeImage: with 1200 bytes of pixels this writes 1254.
    putU32(out, kFileHeaderBytes + kInfoHeaderBytes + h.biSizeImage);
    putU32(out, 0); // two reserved words
    // The pixels start directly after the 54 header bytes, with no palette between.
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
    // QSaveFile writes to a temporary file, and only commit replaces path, so a failed write
    // leaves an existing file as it was. The pixels are written as one block of biSizeImage bytes.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() ||
        file.write(reinterpret_cast<const char *>(picture.DIBSectionBitsPtr()), h.biSizeImage) !=
            qint64(h.biSizeImage) ||
        !file.commit())
        return fail(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return true;
}
