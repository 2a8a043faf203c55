/*
 * Builds picture files in memory byte by byte for tests: little-endian writers, a bitmap encoder
 * for five pixel layouts, a colour pattern with a bitmap of it, a fixed GIF, and a helper that
 * writes bytes to a file. bmpFile lays out the 14-byte file header, the 40-byte info header, an
 * optional palette or mask table, then zero-padded pixel rows, asking the colour callback for
 * every pixel.
 */
#pragma once

// Picture files written byte by byte, so that a test knows exactly what a viewer shows.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace picture_files {

// Writes the low 16 bits of v with the low byte first, the byte order bitmap headers use.
inline void put16(QByteArray &b, std::uint32_t v) {
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
inline void put32(QByteArray &b, std::uint32_t v) {
    // Writing the low half first keeps the 32-bit value little-endian too.
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

enum class BmpKind { Palette8, Rgb555, Rgb565, Bgr24, Bgrx32 };

// A bitmap file of `kind` whose pixel (x, y) has the colour `colour(x, y)`. Palette8 uses
// `palette` (the colours must come from it); 16-bit kinds keep the top bits of each channel.
// Lines are stored bottom-up unless `topDown`.
inline QByteArray bmpFile(BmpKind kind, int width, int height, bool topDown,
                          const std::function<QRgb(int, int)> &colour,
                          const std::vector<QRgb> &palette = {}) {
    const int bits = kind == BmpKind::Palette8                            ? 8
                     : kind == BmpKind::Rgb555 || kind == BmpKind::Rgb565 ? 16
                     : kind == BmpKind::Bgr24                             ? 24
                                                                          : 32;
    const bool bitfields = kind == BmpKind::Rgb565;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and are stored
    // in 16.
    const int stride = (width * bits / 8 + 3) & ~3;
    // Four bytes per palette entry, or three 32-bit masks for Rgb565; Rgb555 relies on the default
    // 16-bit layout and has no table.
    const int tableBytes = kind == BmpKind::Palette8 ? 4 * int(palette.size()) : bitfields ? 12 : 0;
    // Pixels start after both headers and the table, e.g. at 54 + 12 = 66 for Rgb565.
    const int offset = 14 + 40 + tableBytes;
    QByteArray b("BM");
    put32(b, std::uint32_t(offset + stride * height));
    put32(b, 0);
    put32(b, std::uint32_t(offset));
    put32(b, 40);
    put32(b, std::uint32_t(width));
    // A negative height marks rows stored top-down.
    put32(b, std::uint32_t(topDown ? -height : height));
    put16(b, 1);
    put16(b, std::uint32_t(bits));
    // Compression 3 says the masks after the header give the channel layout; 0 means uncompressed
    // with the default layout.
    put32(b, bitfields ? 3 : 0);
    put32(b, std::uint32_t(stride * height));
    // 2835 pixels per metre is about 72 dots per inch, horizontally and vertically.
    put32(b, 2835);
    put32(b, 2835);
    put32(b, kind == BmpKind::Palette8 ? std::uint32_t(palette.size()) : 0);
    put32(b, 0);
    // A QRgb's low 24 bits written little-endian give blue, green, red and a zero byte, the order
    // of a bitmap palette entry.
    if (kind == BmpKind::Palette8)
        for (QRgb c : palette)
            put32(b, c & 0xFFFFFF);
    if (bitfields) {
        put32(b, 0xF800);
        put32(b, 0x07E0);
        put32(b, 0x001F);
    }
    for (int line = 0; line < height; ++line) {
        const int y = topDown ? line : height - 1 - line;
        QByteArray row;
        for (int x = 0; x < width; ++x) {
            const QRgb c = colour(x, y);
            const int r = qRed(c), g = qGreen(c), bl = qBlue(c);
            switch (kind) {
            case BmpKind::Palette8: {
                std::size_t i = 0;
                // A colour not in the palette ends the search at palette.size(), which is then
                // stored as its index.
                while (i < palette.size() && (palette[i] & 0xFFFFFF) != (c & 0xFFFFFF))
                    ++i;
                row.append(char(i));
                break;
            }
            case BmpKind::Rgb555:
                // Each channel keeps its top five bits, e.g. red 200 becomes 25, placed in bits 10
                // to 14.
                put16(row, std::uint32_t((r >> 3) << 10 | (g >> 3) << 5 | bl >> 3));
                break;
            case BmpKind::Rgb565:
                // Green keeps six bits here, matching the 0x07E0 mask written in the header.
                put16(row, std::uint32_t((r >> 3) << 11 | (g >> 2) << 5 | bl >> 3));
                break;
            case BmpKind::Bgr24:
                row.append(char(bl)).append(char(g)).append(char(r));
                break;
            case BmpKind::Bgrx32:
                row.append(char(bl)).append(char(g)).append(char(r)).append(char(0));
                break;
            }
        }
        // Fills the row with zero bytes up to the stride.
        row.resize(stride, '\0');
        b.append(row);
    }
    return b;
}

// A 24-bit bitmap file of a pattern with distinct neighbours.
inline QRgb pattern(int x, int y) {
    // One step in x adds 7 to red and one step in y adds 1, so neighbours differ in red.
    return qRgb((7 * x + y) % 256, (5 * y + 3 * x) % 256, (x * y) % 251);
}
inline QByteArray patternBmp(int width, int height) {
    // Rows are stored bottom-up.
    return bmpFile(BmpKind::Bgr24, width, height, false, pattern);
}

// 4 × 2 pixels: red, blue, red, white / red, red, lime, red.
inline QByteArray patternGif() {
    static const unsigned char bytes[] = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x04, 0x00, 0x02, 0x00, 0xf1, 0x03, 0x00,
        0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x21,
        0xf9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x04,
        0x00, 0x02, 0x00, 0x00, 0x02, 0x05, 0x84, 0x30, 0x00, 0x01, 0x05, 0x00, 0x3b};
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

inline bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    // Truncate drops earlier content; a short write counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace picture_files
