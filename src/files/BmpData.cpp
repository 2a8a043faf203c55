/*
 * Checks the headers of a BMP file held in memory and accepts only uncompressed 24-bit pictures.
 * On success, BmpPixels receives the size, the padded line length, a pointer to the top line and
 * the step to the next line down. These point into `data` instead of copying it, so `data` must
 * outlive their use unchanged. Multi-byte fields are read little-endian byte by byte, so no
 * alignment is needed. Each rejection returns false with a message naming the path.
 */
#include "BmpData.h"

#include <cstdint>
#include <limits>

namespace platform {

namespace {

constexpr qsizetype kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;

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

} // namespace

bool parseBmp24(const QByteArray &data, const QString &path, BmpPixels &out, QString *error) {
    const char *p = data.constData();
    // The standard field offsets are 10 for the pixel offset, 14 for the info header size, 18 and
    // 22 for width and height, 26 for planes, 28 for bits per pixel and 30 for compression. All of
    // them lie inside the 54 bytes checked here.
    if (data.size() < kFileHeaderBytes + qsizetype(kInfoHeaderBytes) || p[0] != 'B' ||
        p[1] != 'M' || readU32(p + 14) < kInfoHeaderBytes)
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
    // A negative height stores lines top down. INT32_MIN is rejected because its negation does not
    // fit in 32 bits.
    if (width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min())
        return fail(error, QStringLiteral("%1 has no pixels").arg(path));
    const std::int64_t lines = height < 0 ? -std::int64_t(height) : height;
    // Each line is padded to a multiple of 4 bytes: width 5 gives 15 bytes, rounded up to 16.
    const std::int64_t stride = (std::int64_t(width) * 3 + 3) & ~std::int64_t(3);
    // Divided rather than multiplied: width × height of a hostile header overflows.
    const std::int64_t available = std::int64_t(data.size()) - std::int64_t(offset);
    // available <= 0 also rejects an offset at or past the end. Integer division keeps the check
    // exact: stride 16 with 10 lines passes with 160 bytes available and fails with 159 (159 / 10
    // = 15).
    if (available <= 0 || stride > available / lines)
        return fail(error, QStringLiteral("%1 is cut short").arg(path));
    // stride × lines is at most `available` here, so the product cannot overflow; it is then held
    // within int32.
    if (stride * lines > std::numeric_limits<std::int32_t>::max())
        return fail(error, QStringLiteral("%1: the picture is too large").arg(path));

    const auto *first = reinterpret_cast<const std::uint8_t *>(p) + offset;
    out.width = width;
    out.height = int(lines);
    out.stride = qsizetype(stride);
    // A positive height stores lines bottom up, so the top line is the last one and the step is
    // negative. For example, 3 lines of stride 16 put the top line at offset + 32 with a step of
    // -16.
    out.topLine = height > 0 ? first + (lines - 1) * stride : first;
    out.lineStep = height > 0 ? -out.stride : out.stride;
    return true;
}

} // namespace platform
